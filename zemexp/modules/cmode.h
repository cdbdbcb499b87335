#pragma once

#include <QMetaType>

namespace zemexp {

/// A module's mode as the controller records and shows it. Every value but `normal` marks the
/// module's tree item with " (*)".
enum class cmode : int {
    unset = -1,
    normal = 0,
    edit = 1,
    iserror = 2,
};

/// Modes compare with the plain numbers older code keeps them in (`mode != cmode::normal`).
constexpr bool operator==(int a, cmode b)
{
    return a == static_cast<int>(b);
}

} // namespace zemexp

Q_DECLARE_METATYPE(zemexp::cmode)

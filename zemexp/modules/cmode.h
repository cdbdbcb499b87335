#pragma once

namespace zemexp {

/// A module's mode as the controller records and shows it. Every value but `normal` marks the
/// module's tree item with " (*)".
struct cmode {
    static constexpr int unset = -1;
    static constexpr int normal = 0;
    static constexpr int edit = 1;
    static constexpr int iserror = 2;
};

} // namespace zemexp

#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

namespace zemexp {

/// A place inside a module that the module booked in the history: the state it gets back when the
/// user returns there, and the text the history menus show for it ("Orders › Order 42").
struct historypoint {
    QVariantMap state;
    QString menutext;
};

/// One entry of a history list: a tree item, and the module's point on it when there is one.
struct historyentry {
    int handle = 0;
    std::shared_ptr<const historypoint> point;

    friend bool operator==(const historyentry& a, const historyentry& b)
    {
        return a.handle == b.handle && a.point == b.point;
    }
};

} // namespace zemexp

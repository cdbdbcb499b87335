#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

namespace zemexp {

/// One entry of a popup menu built by the menu service.
struct str_menuitem {
    QString menutext;
    QString data;                 ///< handed to the event as its QString argument, if it takes one
    QPointer<QObject> subscriber; ///< the object whose event is raised when the entry is chosen
    QString eventname;            ///< the name of that event
    QIcon icon;                   ///< picture shown beside the caption (optional)
};

} // namespace zemexp

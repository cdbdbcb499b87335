#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

namespace zemexp {

/// One item of a table-driven toolbar, as the toolbar built it from its button table.
struct str_dwtoolbarbutton {
    QString id;
    QString text;
    QString tooltip;
    QString image;
    QString data;
    bool divider = false;
    bool dropdown = false;
    QPointer<QToolButton> button; ///< null for a divider
};

} // namespace zemexp

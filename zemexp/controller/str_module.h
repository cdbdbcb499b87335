#pragma once

#include <zemexp/core/nodeidtype.h>
#include <zemexp/framework/treeviewitem.h>

#include <QPointer>
#include <QString>

#include <optional>

namespace zemexp {

class u_explorer;

/// One slot of the controller's open-module list.
struct str_module {
    QString classname;           ///< class named by the row (also when the placeholder was opened)
    QString displayname;         ///< the tree label when the module was opened, without the edit marker
    int id = 0;                  ///< not used
    int itemhandle = 0;          ///< the tree item through which the module was last reached
    treeviewitem tvitem;         ///< not used
    QPointer<u_explorer> object; ///< the module in this slot; owned by the tab strip
    int mode = 0;                ///< the module's mode (a `cmode` value) as last set through of_setmode
    /// The node id of the row the module was opened from: the module's place when the table
    /// changes. Empty for a row without one.
    std::optional<nodeidtype> node;
};

} // namespace zemexp

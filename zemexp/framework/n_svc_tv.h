#pragma once

#include <zemexp/core/n_svc_base.h>
#include <zemexp/framework/treecolumns.h>

#include <QString>

namespace zemexp {

class n_svc_ds;
class n_svc_mgr;
class u_svc_tv;

/// Builds a tree control's items from table rows.
class ZEMEXP_EXPORT n_svc_tv : public n_svc_base {
    Q_OBJECT
public:
    using n_svc_base::n_svc_base;
    ~n_svc_tv() override;

    /// Replaces the tree's items by one item per row of `ads`:
    /// - a row is top-level when its parent value is null, equals `columns.rootvalue`, or names no
    ///   row's node id; rows caught in a parent cycle are top-level too; children attach to the first
    ///   row that carries their parent's node id;
    /// - siblings are ordered by the sort column (nulls last), ties in row order; items are inserted
    ///   parents first in display order, so the first top-level item gets the first handle;
    /// - the item data is the row id when `columns.data` is treecolumns::rowid(), else that number
    ///   column; pictures are image names of the tree's image list or numbers (anything else: no
    ///   picture); an expanded value other than zero starts the item expanded.
    /// Returns the number of items, or −1 without a table or tree or when the parent, node, label or
    /// data column is missing (the tree is then left as it was).
    int of_convertdatastore(const n_svc_ds* ads, u_svc_tv* atv, const treecolumns& columns = {});

    /// The same with the columns as positional names. `ai_level` and `as_unusedcol` are accepted
    /// for compatibility and ignored.
    int of_convertdatastore(n_svc_mgr& anv_mgr, const n_svc_ds* ads, u_svc_tv* atv, int ai_level,
                            const QString& as_parentcol, const QString& as_rootvalue, const QString& as_nodecol,
                            const QString& as_labelcol, const QString& as_datacol, const QString& as_sortcol,
                            const QString& as_picturecol, const QString& as_selectedpicturecol,
                            const QString& as_unusedcol, const QString& as_expandedcol);
};

} // namespace zemexp

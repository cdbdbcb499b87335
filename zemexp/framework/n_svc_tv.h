#pragma once

#include <zemexp/framework/n_svc_base.h>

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
    /// - a row is top-level when its parent value is null, equals `as_rootvalue`, or names no row's
    ///   node id; rows caught in a parent cycle are top-level too; children attach to the first row
    ///   that carries their parent's node id;
    /// - siblings are ordered by `as_sortcol` (nulls last), ties in row order; items are inserted
    ///   parents first in display order, so the first top-level item gets the first handle;
    /// - the label comes from `as_labelcol`; the item data is the row id when `as_datacol` is
    ///   "<#row_id#>", else that number column; pictures are image names of the tree's image list or
    ///   numbers (anything else: no picture); `as_expandedcol` non-zero starts the item expanded.
    /// `ai_level` and `as_unusedcol` are accepted for compatibility and ignored. Returns the number
    /// of items, or −1 without a table or tree or when a named column is missing.
    int of_convertdatastore(n_svc_mgr& anv_mgr, const n_svc_ds* ads, u_svc_tv* atv, int ai_level,
                            const QString& as_parentcol, const QString& as_rootvalue, const QString& as_nodecol,
                            const QString& as_labelcol, const QString& as_datacol, const QString& as_sortcol,
                            const QString& as_picturecol, const QString& as_selectedpicturecol,
                            const QString& as_unusedcol, const QString& as_expandedcol);
};

} // namespace zemexp

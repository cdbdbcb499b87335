#pragma once

#include <zemexp/framework/listviewsource.h>
#include <zemexp/zemexp_export.h>

#include <QPointer>

namespace zemexp {

class u_svc_tv;

/// The children of one tree item as list rows, read from the tree when a row is drawn or asked
/// for: a row's label and picture are the child's, its data is the child's handle. Once the tree
/// no longer holds the item (rebuilt, or gone), there are no rows.
class ZEMEXP_EXPORT folderchildren : public listviewsource {
public:
    folderchildren(const u_svc_tv* tree, int parenthandle);

    [[nodiscard]] int count() const override;
    [[nodiscard]] QString label(int row) const override;
    [[nodiscard]] int picture(int row) const override;
    [[nodiscard]] qint64 data(int row) const override;

private:
    [[nodiscard]] int child(int row) const;

    QPointer<const u_svc_tv> m_tree;
    int m_parent;
};

} // namespace zemexp

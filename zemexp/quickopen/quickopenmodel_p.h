#pragma once

#include <zemexp/zemexp_export.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include <vector>

namespace zemexp {

class quickopenindex;
struct quickopenmatch;
class treemodel;

/// The rows the quick-open palette lists: per row a tree item's label, picture, path and the label
/// positions to highlight.
class ZEMEXP_EXPORT quickopenmodel : public QAbstractListModel {
    Q_OBJECT
public:
    enum roles {
        pathrole = Qt::UserRole + 1, ///< QString: the ancestors' labels, joined
        highlightrole,               ///< QList<int>: label positions of matched characters
        itemrole,                    ///< int: the tree model's item number
    };

    quickopenmodel(const treemodel* tree, const quickopenindex* index, QObject* parent = nullptr);
    ~quickopenmodel() override;

    /// Shows these matches (of the index's last search).
    void of_setmatches(const std::vector<quickopenmatch>& matches);
    /// Shows these items without highlights.
    void of_setitems(const std::vector<int>& items);
    void of_clear();
    /// The item of a row; 0 outside the list.
    [[nodiscard]] int of_item(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    struct row {
        int item = 0;
        QString label;
        QString path;
        QList<int> highlight;
    };
    row makerow(int item) const;

    QPointer<const treemodel> m_tree;
    QPointer<const quickopenindex> m_index;
    std::vector<row> m_rows;
};

} // namespace zemexp

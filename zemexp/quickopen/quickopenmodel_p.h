#pragma once

#include <zemexp/quickopen/fuzzymatcher_p.h>
#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/zemexp_export.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include <vector>

namespace zemexp {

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

    /// Shows these matches (of the index's last search). A row's texts are made when it is first
    /// asked for: the view asks only for the rows it shows.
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
        quickopenmatch match; // its item only, for a row without highlights
        bool highlighted = false;
        // Made on first use.
        mutable bool made = false;
        mutable QString label;
        mutable QString path;
        mutable QList<int> highlight;
    };
    const row& made(int at) const;

    QPointer<const treemodel> m_tree;
    QPointer<const quickopenindex> m_index;
    std::vector<row> m_rows;
    fuzzymatcher m_matcher; // the query the rows' highlights belong to
};

} // namespace zemexp

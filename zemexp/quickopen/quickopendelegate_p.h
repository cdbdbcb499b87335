#pragma once

#include <zemexp/zemexp_export.h>

#include <QStyledItemDelegate>

namespace zemexp {

/// Draws a quick-open row: picture, label with its matched characters highlighted and, dimmer, the
/// path; mirrored for right-to-left layouts.
class ZEMEXP_EXPORT quickopendelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace zemexp

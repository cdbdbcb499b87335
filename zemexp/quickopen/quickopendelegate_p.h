#pragma once

#include <zemexp/zemexp_export.h>

#include <QStyledItemDelegate>

#include <memory>

namespace zemexp {

/// Draws a quick-open row: picture, label with its matched characters highlighted and, dimmer, the
/// path; mirrored for right-to-left layouts. A label laid out with its highlights and a path's
/// elision at a width are kept for a few screens of rows, so that a row that shows again as it was
/// (a repaint, a Backspace back to an earlier query, an item that stays listed) is not shaped anew.
class ZEMEXP_EXPORT quickopendelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit quickopendelegate(QObject* parent = nullptr);
    ~quickopendelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// How many texts (labels, elided paths) were laid out since the delegate was made, and how many
    /// paths were elided: what the kept texts spare shows here.
    [[nodiscard]] int of_laidout() const;
    [[nodiscard]] int of_elided() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

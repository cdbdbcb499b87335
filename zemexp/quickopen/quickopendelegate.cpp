#include "quickopendelegate_p.h"

#include <zemexp/quickopen/quickopenmodel_p.h>

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace zemexp {

namespace {

constexpr int margin = 6;

// The highlighted characters as runs of consecutive positions.
QList<QTextLayout::FormatRange> highlightruns(const QList<int>& positions, int length, const QTextCharFormat& format)
{
    QList<QTextLayout::FormatRange> runs;
    for (const int p : positions) {
        if (p < 0 || p >= length)
            continue;
        if (!runs.isEmpty() && runs.back().start + runs.back().length == p) {
            ++runs.back().length;
            continue;
        }
        runs.append({p, 1, format});
    }
    return runs;
}

} // namespace

void quickopendelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QString label = opt.text;
    const QIcon icon = opt.icon;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus

    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor textcolor = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
    const QSize iconsize = opt.decorationSize.isValid() ? opt.decorationSize : QSize(16, 16);
    const QRect iconrect = QStyle::alignedRect(opt.direction, Qt::AlignLeft | Qt::AlignVCenter, iconsize, area);
    if (!icon.isNull())
        icon.paint(painter, iconrect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
    const int indent = iconsize.width() + margin;
    // The text starts after the picture: on the left of a right-to-left row it ends before it.
    if (opt.direction == Qt::RightToLeft)
        area.setRight(area.right() - indent);
    else
        area.setLeft(area.left() + indent);
    if (area.width() <= 0)
        return;

    painter->save();
    painter->setClipRect(area);

    // The label, its matched characters bold in the link colour (the selection's text colour on a
    // selected row, so they stay readable).
    QTextCharFormat matched;
    matched.setFontWeight(QFont::Bold);
    matched.setForeground(selected ? textcolor : opt.palette.color(group, QPalette::Link));
    QTextLayout layout(label, opt.font, painter->device());
    QTextOption textoption;
    textoption.setTextDirection(opt.direction);
    textoption.setWrapMode(QTextOption::NoWrap);
    // Against the row's reading edge, whatever the label's own script.
    textoption.setAlignment(QStyle::visualAlignment(opt.direction, Qt::AlignLeft));
    layout.setTextOption(textoption);
    layout.setFormats(highlightruns(index.data(quickopenmodel::highlightrole).value<QList<int>>(),
                                    static_cast<int>(label.size()), matched));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(area.width());
    layout.endLayout();
    const int labelwidth = line.isValid() ? std::min(qCeil(line.naturalTextWidth()), area.width()) : 0;
    const int lineheight = line.isValid() ? qCeil(line.height()) : opt.fontMetrics.height();
    const int y = area.top() + (area.height() - lineheight) / 2;
    painter->setPen(textcolor);
    if (line.isValid())
        layout.draw(painter, QPointF(area.left(), y));

    // The path, dimmer, in the space the label leaves.
    const QString path = index.data(quickopenmodel::pathrole).toString();
    const int gap = 2 * margin;
    const int pathwidth = area.width() - labelwidth - gap;
    if (!path.isEmpty() && pathwidth > opt.fontMetrics.averageCharWidth() * 3) {
        QColor dim = textcolor;
        dim.setAlphaF(selected ? 0.75F : 0.55F);
        painter->setPen(dim);
        QRect pathrect = area;
        if (opt.direction == Qt::RightToLeft)
            pathrect.setRight(area.right() - labelwidth - gap);
        else
            pathrect.setLeft(area.left() + labelwidth + gap);
        const QString shown = opt.fontMetrics.elidedText(path, Qt::ElideLeft, pathrect.width());
        painter->drawText(pathrect, int(QStyle::visualAlignment(opt.direction, Qt::AlignLeft | Qt::AlignVCenter)),
                          shown);
    }
    painter->restore();
}

QSize quickopendelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const
{
    const int iconheight = option.decorationSize.isValid() ? option.decorationSize.height() : 16;
    return {option.fontMetrics.averageCharWidth() * 40, std::max(option.fontMetrics.height(), iconheight) + margin};
}

} // namespace zemexp

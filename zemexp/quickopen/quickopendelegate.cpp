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

// The highlighted characters as runs of consecutive positions; a matched letter's combining marks
// (its accents, when they are not precomposed) go with it, so the letter is drawn whole.
QList<QTextLayout::FormatRange> highlightruns(const QList<int>& positions, const QString& text,
                                              const QTextCharFormat& format)
{
    QList<QTextLayout::FormatRange> runs;
    const auto length = static_cast<int>(text.size());
    for (const int p : positions) {
        if (p < 0 || p >= length)
            continue;
        int end = p + 1;
        while (end < length && text[end].category() == QChar::Mark_NonSpacing)
            ++end;
        if (!runs.isEmpty() && runs.back().start + runs.back().length >= p) {
            runs.back().length = std::max(runs.back().length, end - runs.back().start);
            continue;
        }
        runs.append({p, end - p, format});
    }
    return runs;
}

// The row's colours: its text, the matched characters' and the path's.
struct rowcolours {
    QColor text;
    QColor matched;
    QColor path;
};

rowcolours coloursof(const QStyleOptionViewItem& opt)
{
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    rowcolours c;
    c.text = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // The link colour, but the selection's text colour on a selected row, so they stay readable.
    c.matched = selected ? c.text : opt.palette.color(group, QPalette::Link);
    c.path = c.text;
    c.path.setAlphaF(selected ? 0.75F : 0.55F);
    return c;
}

// The row's background, selection and focus, as the style draws an item without text or picture.
void drawframe(QPainter* painter, QStyleOptionViewItem opt)
{
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

// The picture at the row's reading edge; the area left for the text, after it.
QRect drawpicture(QPainter* painter, const QStyleOptionViewItem& opt)
{
    QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
    const QSize iconsize = opt.decorationSize.isValid() ? opt.decorationSize : QSize(16, 16);
    const QRect iconrect = QStyle::alignedRect(opt.direction, Qt::AlignLeft | Qt::AlignVCenter, iconsize, area);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    if (!opt.icon.isNull())
        opt.icon.paint(painter, iconrect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
    const int indent = iconsize.width() + margin;
    // On the left of a right-to-left row the text ends before the picture.
    if (opt.direction == Qt::RightToLeft)
        area.setRight(area.right() - indent);
    else
        area.setLeft(area.left() + indent);
    return area;
}

// The label against the area's reading edge, whatever its own script, with its matched characters
// bold; the width it took.
int drawlabel(QPainter* painter, const QStyleOptionViewItem& opt, const QList<int>& highlight, QRect area,
              const rowcolours& colours)
{
    QTextCharFormat matched;
    matched.setFontWeight(QFont::Bold);
    matched.setForeground(colours.matched);
    QTextLayout layout(opt.text, opt.font, painter->device());
    QTextOption textoption;
    textoption.setTextDirection(opt.direction);
    textoption.setWrapMode(QTextOption::NoWrap);
    textoption.setAlignment(QStyle::visualAlignment(opt.direction, Qt::AlignLeft));
    layout.setTextOption(textoption);
    layout.setFormats(highlightruns(highlight, opt.text, matched));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(area.width());
    layout.endLayout();
    const int labelwidth = line.isValid() ? std::min(qCeil(line.naturalTextWidth()), area.width()) : 0;
    const int lineheight = line.isValid() ? qCeil(line.height()) : opt.fontMetrics.height();
    const int y = area.top() + (area.height() - lineheight) / 2;
    painter->setPen(colours.text);
    if (line.isValid())
        layout.draw(painter, QPointF(area.left(), y));
    return labelwidth;
}

// The path, dimmer and cut at its start, in the space the label leaves (when that is worth it).
void drawpath(QPainter* painter, const QStyleOptionViewItem& opt, const QString& path, QRect area, int labelwidth,
              const rowcolours& colours)
{
    const int gap = 2 * margin;
    const int pathwidth = area.width() - labelwidth - gap;
    if (path.isEmpty() || pathwidth <= opt.fontMetrics.averageCharWidth() * 3)
        return;
    painter->setPen(colours.path);
    QRect pathrect = area;
    if (opt.direction == Qt::RightToLeft)
        pathrect.setRight(area.right() - labelwidth - gap);
    else
        pathrect.setLeft(area.left() + labelwidth + gap);
    const QString shown = opt.fontMetrics.elidedText(path, Qt::ElideLeft, pathrect.width());
    painter->drawText(pathrect, int(QStyle::visualAlignment(opt.direction, Qt::AlignLeft | Qt::AlignVCenter)), shown);
}

} // namespace

void quickopendelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawframe(painter, opt);
    const QRect area = drawpicture(painter, opt);
    if (area.width() <= 0)
        return;
    const rowcolours colours = coloursof(opt);
    painter->save();
    painter->setClipRect(area);
    const int labelwidth = drawlabel(painter, opt, index.data(quickopenmodel::highlightrole).value<QList<int>>(), area,
                                     colours);
    drawpath(painter, opt, index.data(quickopenmodel::pathrole).toString(), area, labelwidth, colours);
    painter->restore();
}

QSize quickopendelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const
{
    const int iconheight = option.decorationSize.isValid() ? option.decorationSize.height() : 16;
    return {option.fontMetrics.averageCharWidth() * 40, std::max(option.fontMetrics.height(), iconheight) + margin};
}

} // namespace zemexp

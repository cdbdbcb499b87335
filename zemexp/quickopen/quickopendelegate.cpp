#include "quickopendelegate_p.h"

#include <zemexp/quickopen/quickopenmodel_p.h>

#include <QApplication>
#include <QCache>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace zemexp {

namespace {

constexpr int margin = 6;
// Rows of texts kept: the palette shows ten, and a Backspace goes back a few keys.
constexpr int keptrows = 128;

// What a laid-out label depends on besides the font.
struct labelkey {
    QString text;
    QList<int> highlight;
    int width = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    quint64 matched = 0;
    bool operator==(const labelkey&) const = default;
};

size_t qHash(const labelkey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.highlight, k.width, int(k.direction), k.matched);
}

// One path's elisions at the widths it was drawn in. An elision keeps fewer characters the narrower
// the width, so a width between two that keep the same text keeps it too: the label beside the
// path changes its width by a pixel or two from key to key, and most such widths need no new one.
class elisions {
    // Widths from `first` to `last` elide to `shown`.
    struct run {
        int first;
        int last;
        QString shown;
    };
    // The first run that starts past `width`, for the finding and the adding side alike.
    template <class Runs>
    [[nodiscard]] static auto firstafter(Runs& runs, int width)
    {
        return std::upper_bound(runs.begin(), runs.end(), width, [](int w, const run& r) { return w < r.first; });
    }

public:
    [[nodiscard]] const QString* find(int width) const
    {
        const auto after = firstafter(m_runs, width);
        if (after == m_runs.begin() || std::prev(after)->last < width)
            return nullptr;
        return &std::prev(after)->shown;
    }
    const QString& add(int width, QString shown)
    {
        auto after = firstafter(m_runs, width);
        const bool likebefore = after != m_runs.begin() && std::prev(after)->shown == shown;
        const bool likeafter = after != m_runs.end() && after->shown == shown;
        if (likebefore) {
            auto before = std::prev(after);
            before->last = likeafter ? after->last : width;
            if (likeafter)
                m_runs.erase(after);
            return before->shown;
        }
        if (likeafter) {
            after->first = width;
            return after->shown;
        }
        if (m_runs.size() >= kept) {
            // The run farthest from this width goes.
            const bool front = width - m_runs.front().last > m_runs.back().first - width;
            m_runs.erase(front ? m_runs.begin() : std::prev(m_runs.end()));
            after = firstafter(m_runs, width);
        }
        return m_runs.insert(after, {width, width, std::move(shown)})->shown;
    }

private:
    static constexpr size_t kept = 12;
    std::vector<run> m_runs; // by width, apart
};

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

// The label laid out in one line of the area's width against its reading edge, whatever its own
// script, with its matched characters bold.
std::unique_ptr<QTextLayout> layoutlabel(const QStyleOptionViewItem& opt, const QList<int>& highlight, int width,
                                         const QColor& matchedcolour, QPaintDevice* device)
{
    QTextCharFormat matched;
    matched.setFontWeight(QFont::Bold);
    matched.setForeground(matchedcolour);
    auto layout = std::make_unique<QTextLayout>(opt.text, opt.font, device);
    QTextOption textoption;
    textoption.setTextDirection(opt.direction);
    textoption.setWrapMode(QTextOption::NoWrap);
    textoption.setAlignment(QStyle::visualAlignment(opt.direction, Qt::AlignLeft));
    layout->setTextOption(textoption);
    layout->setFormats(highlightruns(highlight, opt.text, matched));
    // Keeps the shaped glyphs after the layout: without it every draw shapes the text again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setLineWidth(width);
    layout->endLayout();
    return layout;
}

// The label, vertically centred in the area; the width it took.
int drawlabel(QPainter* painter, const QStyleOptionViewItem& opt, const QTextLayout& layout, QRect area,
              const rowcolours& colours)
{
    const QTextLine line = layout.lineCount() > 0 ? layout.lineAt(0) : QTextLine();
    const int labelwidth = line.isValid() ? std::min(qCeil(line.naturalTextWidth()), area.width()) : 0;
    const int lineheight = line.isValid() ? qCeil(line.height()) : opt.fontMetrics.height();
    const int y = area.top() + (area.height() - lineheight) / 2;
    painter->setPen(colours.text);
    if (line.isValid())
        layout.draw(painter, QPointF(area.left(), y));
    return labelwidth;
}

// Where the path goes in the space the label leaves; empty when that is not worth it.
QRect pathrectof(const QStyleOptionViewItem& opt, const QString& path, QRect area, int labelwidth)
{
    const int gap = 2 * margin;
    const int pathwidth = area.width() - labelwidth - gap;
    if (path.isEmpty() || pathwidth <= opt.fontMetrics.averageCharWidth() * 3)
        return {};
    QRect pathrect = area;
    if (opt.direction == Qt::RightToLeft)
        pathrect.setRight(area.right() - labelwidth - gap);
    else
        pathrect.setLeft(area.left() + labelwidth + gap);
    return pathrect;
}

// A one-line text laid out as the painter lays out a text it draws into a rectangle, so that it
// draws the same pixels again without being shaped again.
struct linetext {
    QTextLayout layout;
    qreal height = 0;
    qreal advance = 0;
};

std::unique_ptr<linetext> layoutline(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                                     QPaintDevice* device)
{
    auto out = std::make_unique<linetext>();
    out->layout.setText(text);
    out->layout.setFont(QFont(font, device));
    QTextOption option;
    option.setTextDirection(direction);
    out->layout.setTextOption(option);
    out->layout.setCacheEnabled(true);
    out->layout.beginLayout();
    QTextLine line = out->layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000); // no wrapping: wider than any row
        line.setPosition(QPointF(0, 0));
        out->height = line.height();
        out->advance = line.horizontalAdvance();
    }
    out->layout.endLayout();
    return out;
}

// The path, dimmer and cut at its start, vertically centred, against the reading edge.
void drawpath(QPainter* painter, const QStyleOptionViewItem& opt, const linetext& shown, QRect pathrect,
              const rowcolours& colours)
{
    if (shown.layout.lineCount() == 0)
        return;
    painter->setPen(colours.path);
    const qreal xoff = opt.direction == Qt::RightToLeft ? pathrect.width() - shown.advance : 0;
    const qreal yoff = (pathrect.height() - shown.height) / 2;
    painter->save();
    painter->setClipRect(pathrect, Qt::IntersectClip);
    shown.layout.lineAt(0).draw(painter, QPointF(pathrect.x() + xoff, pathrect.y() + yoff));
    painter->restore();
}

} // namespace

struct quickopendelegate::Private {
    // The kept texts belong to one font on one resolution; another empties them.
    QFont font;
    QFont pathfont; // the painter's, which draws the path
    int dpix = 0;
    int dpiy = 0;
    qreal pixelratio = 1; // hinted glyphs may advance otherwise at another ratio
    QCache<labelkey, QTextLayout> labels{keptrows};
    QCache<QString, elisions> paths{keptrows};
    QCache<QString, linetext> shown{keptrows}; // elided paths laid out, in the painter's direction
    Qt::LayoutDirection painterdirection = Qt::LeftToRight;
    int laidout = 0;
    int elided = 0;

    void follow(const QFont& f, const QPainter* painter);
    const QTextLayout& label(const QStyleOptionViewItem& opt, const QList<int>& highlight, int width,
                             const QColor& matched, QPaintDevice* device);
    const QString& elision(const QStyleOptionViewItem& opt, const QString& path, int width);
    const linetext& line(const QString& text, QPainter* painter);
};

void quickopendelegate::Private::follow(const QFont& f, const QPainter* painter)
{
    const QPaintDevice* device = painter->device();
    const int x = device ? device->logicalDpiX() : 0;
    const int y = device ? device->logicalDpiY() : 0;
    const qreal ratio = device ? device->devicePixelRatioF() : 1;
    if (painter->layoutDirection() != painterdirection || painter->font() != pathfont)
        shown.clear();
    painterdirection = painter->layoutDirection();
    pathfont = painter->font();
    if (f == font && f.resolveMask() == font.resolveMask() && x == dpix && y == dpiy && ratio == pixelratio)
        return;
    font = f;
    dpix = x;
    dpiy = y;
    pixelratio = ratio;
    labels.clear();
    paths.clear();
    shown.clear();
}

const linetext& quickopendelegate::Private::line(const QString& text, QPainter* painter)
{
    if (const linetext* kept = shown.object(text))
        return *kept;
    ++laidout;
    auto* made = layoutline(text, painter->font(), painter->layoutDirection(), painter->device()).release();
    shown.insert(text, made);
    return *made;
}

const QTextLayout& quickopendelegate::Private::label(const QStyleOptionViewItem& opt, const QList<int>& highlight,
                                                     int width, const QColor& matched, QPaintDevice* device)
{
    const labelkey key{opt.text, highlight, width, opt.direction, matched.rgba64()};
    if (const QTextLayout* kept = labels.object(key))
        return *kept;
    ++laidout;
    auto* layout = layoutlabel(opt, highlight, width, matched, device).release();
    labels.insert(key, layout);
    return *layout;
}

const QString& quickopendelegate::Private::elision(const QStyleOptionViewItem& opt, const QString& path, int width)
{
    elisions* kept = paths.object(path);
    if (!kept) {
        kept = new elisions;
        paths.insert(path, kept);
    }
    if (const QString* shown = kept->find(width))
        return *shown;
    ++elided;
    return kept->add(width, opt.fontMetrics.elidedText(path, Qt::ElideLeft, width));
}

quickopendelegate::quickopendelegate(QObject* parent) : QStyledItemDelegate(parent), d(std::make_unique<Private>()) {}

quickopendelegate::~quickopendelegate() = default;

int quickopendelegate::of_laidout() const
{
    return d->laidout;
}

int quickopendelegate::of_elided() const
{
    return d->elided;
}

void quickopendelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawframe(painter, opt);
    const QRect area = drawpicture(painter, opt);
    if (area.width() <= 0)
        return;
    const rowcolours colours = coloursof(opt);
    d->follow(opt.font, painter);
    const QTextLayout& label = d->label(opt, index.data(quickopenmodel::highlightrole).value<QList<int>>(),
                                        area.width(), colours.matched, painter->device());
    painter->save();
    painter->setClipRect(area);
    const int labelwidth = drawlabel(painter, opt, label, area, colours);
    const QString path = index.data(quickopenmodel::pathrole).toString();
    if (const QRect pathrect = pathrectof(opt, path, area, labelwidth); !pathrect.isEmpty())
        drawpath(painter, opt, d->line(d->elision(opt, path, pathrect.width()), painter), pathrect, colours);
    painter->restore();
}

QSize quickopendelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const
{
    const int iconheight = option.decorationSize.isValid() ? option.decorationSize.height() : 16;
    return {option.fontMetrics.averageCharWidth() * 40, std::max(option.fontMetrics.height(), iconheight) + margin};
}

} // namespace zemexp

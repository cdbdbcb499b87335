#include "drawniconengine_p.h"

#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <deque>

namespace zemexp {

namespace {

qreal luminance(const QColor& c)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// White or black, whichever stands out more on `fill`: the marks inside a coloured shape.
QColor markon(const QColor& fill)
{
    return drawniconengine::of_contrast(Qt::white, fill) >= drawniconengine::of_contrast(Qt::black, fill)
               ? QColor(Qt::white)
               : QColor(Qt::black);
}

} // namespace

drawniconengine::drawniconengine(shape s, const QWidget* palettesource) : m_shape(s), m_source(palettesource) {}

QIcon drawniconengine::of_icon(shape s, const QWidget* palettesource)
{
    return QIcon(new drawniconengine(s, palettesource));
}

qreal drawniconengine::of_contrast(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor drawniconengine::of_withcontrast(const QColor& c, const QColor& background, qreal ratio)
{
    if (of_contrast(c, background) >= ratio)
        return c;
    // Towards white on a dark background, towards black on a light one; the first step that
    // is enough keeps the colour's hue recognisable.
    const QColor target = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mix(c, target, step / 20.0);
        if (of_contrast(candidate, background) >= ratio)
            return candidate;
    }
    return target;
}

QPalette drawniconengine::palette() const
{
    if (m_source)
        return m_source->palette();
    return QGuiApplication::palette();
}

namespace {

bool whole(qreal v)
{
    return qAbs(v - std::round(v)) < 1e-6;
}

} // namespace

drawniconengine::drawnkey drawniconengine::keyfor(QSize pixels, qreal scale, QIcon::Mode mode, const QPalette& pal)
{
    return {pixels,
            scale,
            mode,
            pal.color(QPalette::Window),
            pal.color(QPalette::WindowText),
            pal.color(QPalette::Disabled, QPalette::WindowText)};
}

void drawniconengine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/)
{
    const QPalette pal = palette();
    // The kept picture is only used where blitting it gives the very pixels drawing would: device
    // pixels on whole positions, no rotation or shear, nothing blended differently.
    const QTransform& t = painter->deviceTransform();
    const qreal scale = t.m11();
    const QPointF at = t.map(QPointF(rect.topLeft()));
    const QSizeF pixels = QSizeF(rect.size()) * scale;
    const bool blittable = !rect.isEmpty() && t.type() <= QTransform::TxScale && scale > 0 && t.m22() == scale &&
                           whole(at.x()) && whole(at.y()) && whole(pixels.width()) && whole(pixels.height()) &&
                           painter->opacity() == 1.0 &&
                           painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!blittable) {
        draw(painter, rect, mode, pal);
        return;
    }
    const drawnkey key = keyfor(pixels.toSize(), scale, mode, pal);
    if (key != m_drawnkey) {
        m_drawn = picture(key, rect.size(), pal);
        m_drawnkey = key;
    }
    painter->drawImage(rect.topLeft(), m_drawn);
}

QImage drawniconengine::picture(const drawnkey& key, QSize logical, const QPalette& pal) const
{
    // Shared by every engine: a new tab's close button blits what its neighbours drew.
    struct entry {
        shape s;
        drawnkey key;
        QImage image;
    };
    static QMutex mutex;
    static std::deque<entry> drawn;
    constexpr size_t kept = 64;
    {
        const QMutexLocker lock(&mutex);
        for (const entry& e : drawn) {
            if (e.s == m_shape && e.key == key)
                return e.image;
        }
    }
    QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(key.scale);
    {
        QPainter p(&image);
        draw(&p, QRect(QPoint(0, 0), logical), key.mode, pal);
    }
    const QMutexLocker lock(&mutex);
    if (drawn.size() >= kept)
        drawn.pop_front();
    drawn.push_back({m_shape, key, image});
    return image;
}

namespace {

// The colours one shape is drawn in, for one mode and palette.
struct inks {
    inks(const QPalette& pal, QIcon::Mode mode)
        : background(pal.color(QPalette::Window)), disabledtext(pal.color(QPalette::Disabled, QPalette::WindowText)),
          text(pal.color(QPalette::WindowText)), disabled(mode == QIcon::Disabled)
    {
    }
    // Coloured shapes keep their colour but never melt into the background.
    [[nodiscard]] QColor fill(const QColor& c) const
    {
        return disabled ? disabledtext : drawniconengine::of_withcontrast(c, background);
    }
    // Line glyphs in the text colour, legible as text is.
    [[nodiscard]] QColor ink() const
    {
        return disabled ? disabledtext : drawniconengine::of_withcontrast(text, background, 4.5);
    }

    QColor background;
    QColor disabledtext;
    QColor text;
    bool disabled;
};

// The marks inside a coloured shape (a cross, a bar): round-capped, in white or black on `fill`.
QPen markpen(qreal w, const QColor& fill)
{
    return {markon(fill), w * 0.12, Qt::SolidLine, Qt::RoundCap};
}

// A filled shape, then the pen for its marks set on the painter. The fill keeps the shape's own
// colour, so its marks stay as the eye knows them (white on a red stop sign); where that colour
// would melt into the background, a ring in a shade that does not outlines it.
template <class F>
void fillshape(QPainter* painter, const inks& colours, const QColor& colour, qreal w, F&& shape)
{
    const QColor fill = colours.disabled ? colours.disabledtext : colour;
    const QColor ring = colours.fill(colour);
    if (ring == fill)
        painter->setPen(Qt::NoPen);
    else
        painter->setPen(QPen(ring, qMax<qreal>(1.0, w * 0.08)));
    painter->setBrush(fill);
    shape();
    painter->setPen(markpen(w, fill));
}

void cross(QPainter* painter, QPointF c, qreal d)
{
    painter->drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    painter->drawLine(c + QPointF(d, -d), c + QPointF(-d, d));
}

void drawstop(QPainter* painter, const QRectF& r, const inks& colours)
{
    const qreal w = r.width();
    fillshape(painter, colours, QColor(204, 32, 32), w, [&] { painter->drawEllipse(r); });
    cross(painter, r.center(), w * 0.22);
}

void drawinfo(QPainter* painter, const QRectF& r, const inks& colours)
{
    const qreal w = r.width();
    fillshape(painter, colours, QColor(40, 110, 200), w, [&] { painter->drawEllipse(r); });
    const QPointF c = r.center();
    painter->drawLine(c + QPointF(0, -w * 0.02), c + QPointF(0, w * 0.26));
    painter->setBrush(painter->pen().color());
    painter->setPen(Qt::NoPen);
    painter->drawEllipse(c + QPointF(0, -w * 0.24), w * 0.07, w * 0.07);
}

void drawwarning(QPainter* painter, const QRectF& r, const inks& colours)
{
    const qreal w = r.width();
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top());
    triangle.lineTo(r.right(), r.bottom());
    triangle.lineTo(r.left(), r.bottom());
    triangle.closeSubpath();
    fillshape(painter, colours, QColor(235, 180, 20), w, [&] { painter->drawPath(triangle); });
    const qreal x = r.center().x();
    painter->drawLine(QPointF(x, r.top() + w * 0.34), QPointF(x, r.top() + w * 0.66));
    painter->drawPoint(QPointF(x, r.top() + w * 0.82));
}

// A plain cross in the text colour, thin enough for a glyph beside a title or a tab.
void drawclose(QPainter* painter, const QRectF& r, const inks& colours)
{
    const qreal w = r.width();
    painter->setPen(QPen(colours.ink(), qMax<qreal>(1.5, w * 0.11), Qt::SolidLine, Qt::RoundCap));
    cross(painter, r.center(), w * 0.25);
}

// A white cross on a red tile: closing a module, in colour as the arrows beside it are.
void drawremove(QPainter* painter, const QRectF& r, const inks& colours)
{
    const qreal w = r.width();
    const QRectF tile = r.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08);
    fillshape(painter, colours, QColor(196, 43, 28), w, [&] { painter->drawRoundedRect(tile, w * 0.18, w * 0.18); });
    cross(painter, r.center(), w * 0.18);
}

} // namespace

void drawniconengine::draw(QPainter* painter, const QRect& rect, QIcon::Mode mode, const QPalette& pal) const
{
    const inks colours(pal, mode);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(rect.width() * 0.06, rect.height() * 0.06, -rect.width() * 0.06,
                                           -rect.height() * 0.06);
    switch (m_shape) {
    case shape::stop: drawstop(painter, r, colours); break;
    case shape::info: drawinfo(painter, r, colours); break;
    case shape::warning: drawwarning(painter, r, colours); break;
    case shape::close: drawclose(painter, r, colours); break;
    case shape::remove: drawremove(painter, r, colours); break;
    }
    painter->restore();
}

QPixmap drawniconengine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/)
{
    const QPalette pal = palette();
    const drawnkey key = keyfor(size, 1, mode, pal);
    if (key != m_pixmapkey) {
        m_pixmap = QPixmap::fromImage(picture(key, size, pal));
        m_pixmapkey = key;
    }
    return m_pixmap;
}

} // namespace zemexp

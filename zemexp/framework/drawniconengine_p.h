#pragma once

#include <zemexp/zemexp_export.h>

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <QWidget>

#include <optional>

namespace zemexp {

/// Icons drawn with the painter at whatever size is asked for, so they stay sharp at any scale
/// factor, in the colours of the current palette (the palette of a given widget, or the
/// application's), so they stay visible in dark palettes too. The last picture painted (and the
/// last pixmap asked for) is kept while its size, scale factor, mode and colours stay the same, so a
/// repaint costs a blit, not filling paths.
class ZEMEXP_EXPORT drawniconengine : public QIconEngine {
public:
    enum class shape { stop, info, warning, close, remove };
    /// `palettesource` lends its palette at paint time; without one the application's is used.
    explicit drawniconengine(shape s, const QWidget* palettesource = nullptr);

    /// An icon of that shape drawn from the palette of `palettesource` (or the application's).
    static QIcon of_icon(shape s, const QWidget* palettesource = nullptr);
    /// The contrast ratio of two colours (1 to 21), as defined for legible text and graphics.
    static qreal of_contrast(const QColor& a, const QColor& b);
    /// `c`, lightened or darkened as little as needed to reach `ratio` against `background`.
    static QColor of_withcontrast(const QColor& c, const QColor& background, qreal ratio = 3.0);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new drawniconengine(m_shape, m_source); }
    QString key() const override { return QStringLiteral("zemexp-drawn"); }

private:
    // Everything the drawn picture depends on besides the shape.
    struct drawnkey {
        QSize pixels;
        qreal scale = 1;
        QIcon::Mode mode = QIcon::Normal;
        QColor window;
        QColor text;
        QColor disabledtext;
        bool operator==(const drawnkey&) const = default;
    };
    [[nodiscard]] static drawnkey keyfor(QSize pixels, qreal scale, QIcon::Mode mode, const QPalette& pal);

    [[nodiscard]] QPalette palette() const;
    /// The shape drawn for `key` (`logical` is its size before scaling), drawn now or by any engine
    /// before.
    [[nodiscard]] QImage picture(const drawnkey& key, QSize logical, const QPalette& pal) const;
    /// Draws the shape with paths into `rect`.
    void draw(QPainter* painter, const QRect& rect, QIcon::Mode mode, const QPalette& pal) const;

    shape m_shape;
    QPointer<const QWidget> m_source;
    std::optional<drawnkey> m_drawnkey;
    QImage m_drawn;
    std::optional<drawnkey> m_pixmapkey;
    QPixmap m_pixmap;
};

} // namespace zemexp

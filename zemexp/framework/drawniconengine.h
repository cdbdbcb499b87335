#pragma once

#include <zemexp/zemexp_export.h>

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QPointer>

#include <QWidget>

namespace zemexp {

/// Icons drawn with the painter at whatever size is asked for, so they stay sharp at any scale
/// factor, in the colours of the current palette (the palette of a given widget, or the
/// application's), so they stay visible in dark palettes too.
class ZEMEXP_EXPORT drawniconengine : public QIconEngine {
public:
    enum class shape { stop, info, warning, close };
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
    [[nodiscard]] QPalette palette() const;

    shape m_shape;
    QPointer<const QWidget> m_source;
    bool m_hassource;
};

} // namespace zemexp

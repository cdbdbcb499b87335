#pragma once

#include <QIconEngine>

namespace zemexp {

/// Icons drawn with the painter at whatever size is asked for, so they stay sharp at any scale
/// factor: the fallbacks for images whose standard style icon exists only at small sizes.
class drawniconengine : public QIconEngine {
public:
    enum class shape { stop, info, warning };
    explicit drawniconengine(shape s) : m_shape(s) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new drawniconengine(m_shape); }
    QString key() const override { return QStringLiteral("zemexp-drawn"); }

private:
    shape m_shape;
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QIcon>
#include <QIconEngine>
#include <QString>

#include <functional>
#include <memory>

namespace zemexp {

/// An icon that finds its images only when it is first drawn or measured: a window with many
/// pictured buttons and items does not load pictures it never shows, and start-up does not wait
/// for the ones it shows later. Copies share the one resolution.
class ZEMEXP_EXPORT lazyiconengine : public QIconEngine {
public:
    /// `resolve` answers the real icon; it is called once, on first use. The icon counts as not
    /// null without asking it, so `resolve` should always find a picture (a fallback at least).
    lazyiconengine(QString name, std::function<QIcon()> resolve);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override { return m_state->name; }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new lazyiconengine(*this); }
    QString key() const override { return QStringLiteral("zemexp-lazy"); }

private:
    struct state {
        QString name;
        std::function<QIcon()> resolve;
        QIcon icon;
    };
    lazyiconengine(const lazyiconengine&) = default;
    const QIcon& real();

    std::shared_ptr<state> m_state;
};

} // namespace zemexp

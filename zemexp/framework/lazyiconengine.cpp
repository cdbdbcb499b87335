#include "lazyiconengine_p.h"

#include <QPainter>

#include <utility>

namespace zemexp {

lazyiconengine::lazyiconengine(QString name, std::function<QIcon()> resolve)
    : m_state(std::make_shared<state>(state{std::move(name), std::move(resolve), {}}))
{
}

const QIcon& lazyiconengine::real()
{
    state& s = *m_state;
    // Cleared before it runs: a call back in from the resolver gets the empty icon.
    if (s.resolve)
        s.icon = std::exchange(s.resolve, nullptr)();
    return s.icon;
}

void lazyiconengine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    real().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize lazyiconengine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return real().actualSize(size, mode, state);
}

QPixmap lazyiconengine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // `size` is in device pixels here: the icon applies the device pixel ratio itself.
    return real().pixmap(size, 1.0, mode, state);
}

QList<QSize> lazyiconengine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return real().availableSizes(mode, state);
}

} // namespace zemexp

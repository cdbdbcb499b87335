/*
 * Waits for real paint events and reads the process's peak memory from the kernel. paintuntil puts
 * an event filter on each non-null widget, then processes events until every filter has seen a
 * paint or the rounds run out. The filters go away with the local vector when it returns.
 */
#include "paintwait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace zxbench {

namespace {

class paintwatch : public QObject {
public:
    explicit paintwatch(QWidget* target) : m_target(target) { target->installEventFilter(this); }
    ~paintwatch() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    paintwatch(const paintwatch&) = delete;
    paintwatch& operator=(const paintwatch&) = delete;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint)
            painted = true;
        // False passes the event on to the widget; true would swallow the paint.
        return false;
    }
    bool painted = false;

private:
    // Turns null if the widget dies first, so the destructor does not touch a deleted object.
    QPointer<QWidget> m_target;
};

} // namespace

int paintuntil(std::initializer_list<QWidget*> widgets)
{
    std::vector<std::unique_ptr<paintwatch>> watches;
    for (QWidget* w : widgets) {
        if (w)
            watches.push_back(std::make_unique<paintwatch>(w));
    }
    const auto pending = [&watches] {
        int n = 0;
        for (const auto& w : watches)
            n += w->painted ? 0 : 1;
        return n;
    };
    int left = pending();
    for (int i = 0; i < 200 && left > 0; ++i) {
        QCoreApplication::processEvents();
        left = pending();
    }
    return left;
}

long peakrsskib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace zxbench

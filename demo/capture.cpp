#include "capture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImageWriter>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWidget>

void of_settle(int ms)
{
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

namespace {

constexpr int titleheight = 26;
constexpr int shadow = 4;

// Offscreen and on a bare display nobody draws window frames; without one a dialog melts into the
// window behind it, so it gets a plain frame with its title. Popups draw their own border.
bool framed(const QWidget* popup)
{
    return popup->windowType() != Qt::Popup && popup->windowType() != Qt::ToolTip;
}

QRect outer(const QWidget* popup, QPoint at)
{
    const QRect client(at, popup->size());
    const QRect frame = framed(popup) ? client.adjusted(-1, -titleheight - 1, 1, 1) : client;
    return frame.adjusted(0, 0, shadow, shadow);
}

void drawframe(QPainter& painter, const QWidget* popup, QPoint at)
{
    const QRect frame = QRect(at, popup->size()).adjusted(-1, -titleheight - 1, 1, 1);
    for (int i = shadow; i > 0; --i)
        painter.fillRect(frame.translated(i, i), QColor(0, 0, 0, 18));
    painter.fillRect(frame, QColor(88, 92, 100));
    const QRect title(frame.left() + 10, frame.top() + 1, frame.width() - 20, titleheight);
    QFont bold = popup->font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, popup->windowTitle());
}

} // namespace

QImage of_grab(QWidget* window, const QList<QWidget*>& popups)
{
    // grab() paints the client area only, so client geometry is what places a popup.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const auto place = [&](const QWidget* popup) { return popup->mapToGlobal(QPoint(0, 0)) - origin; };
    QRect canvas(QPoint(0, 0), window->size());
    for (const QWidget* popup : popups)
        canvas |= outer(popup, place(popup));

    // At the screen's own resolution, so that a high-density display's picture stays sharp.
    const qreal ratio = window->devicePixelRatioF();
    QImage image(canvas.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(window->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.translate(-canvas.topLeft());
    painter.drawPixmap(QPoint(0, 0), window->grab());
    for (QWidget* popup : popups) {
        if (framed(popup))
            drawframe(painter, popup, place(popup));
        painter.drawPixmap(place(popup), popup->grab());
    }
    painter.end();
    return image;
}

bool of_savepng(const QImage& image, const QString& path, QString* error)
{
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + writer.errorString();
    return false;
}

/*
 * Draws one named image as a label's pixmap at twice the image list's size, keeping the name so
 * that a palette or style change can draw it again through the same setter.
 */
#include "u_icon.h"

#include <zemexp/framework/n_imagelist.h>

#include <QEvent>

namespace zemexp {

struct u_icon::Private {
    n_imagelist* m_imagelist = n_imagelist::of_getlist(QStringLiteral("imgcommon24"));
    QString m_imagename;
};

u_icon::u_icon(QWidget* parent) : QLabel(parent), d(std::make_unique<Private>())
{
    setFixedSize(d->m_imagelist->size * 2);
    setAlignment(Qt::AlignCenter);
}

u_icon::~u_icon() = default;

void u_icon::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The pixmap was drawn for one palette.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !d->m_imagename.isEmpty())
        setimagename(d->m_imagename);
}

QString u_icon::imagename() const
{
    return d->m_imagename;
}

n_imagelist* u_icon::imagelist() const
{
    return d->m_imagelist;
}

void u_icon::setimagename(const QString& as_imagename)
{
    d->m_imagename = as_imagename;
    const n_imagelist& list = *d->m_imagelist;
    const QIcon icon = list.of_geticon(as_imagename);
    // A null icon clears the label. Otherwise the request matches the fixed size: a 24 by 24 list
    // asks for 48 by 48, up to 96 by 96 device pixels at ratio 2.
    setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(list.size * 2, devicePixelRatioF()));
    setAccessibleName(as_imagename);
}

} // namespace zemexp

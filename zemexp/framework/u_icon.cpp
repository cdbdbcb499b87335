#include "u_icon.h"

#include <zemexp/framework/n_imagelist.h>

#include <QEvent>

namespace zemexp {

u_icon::u_icon(QWidget* parent) : QLabel(parent), m_imagelist(n_imagelist::of_getlist(QStringLiteral("imgcommon24")))
{
    setFixedSize(m_imagelist->size * 2);
    setAlignment(Qt::AlignCenter);
}

u_icon::~u_icon() = default;

void u_icon::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The pixmap was drawn for one palette.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !m_imagename.isEmpty())
        setimagename(m_imagename);
}

void u_icon::setimagename(const QString& as_imagename)
{
    m_imagename = as_imagename;
    const QIcon icon = m_imagelist->of_geticon(as_imagename);
    setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(m_imagelist->size * 2, devicePixelRatioF()));
    setAccessibleName(as_imagename);
}

} // namespace zemexp

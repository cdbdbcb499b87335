#include "u_borderpanel_2.h"

#include <zemexp/framework/drawniconengine_p.h>
#include <zemexp/framework/elidedlabel_p.h>
#include <zemexp/framework/leadingalignment_p.h>
#include <zemexp/framework/n_imagelist.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zemexp {

u_borderpanel_2::u_borderpanel_2(QWidget* parent)
    : QFrame(parent), m_header(new QWidget(this)), m_image(new QLabel(m_header)), m_text(new elidedlabel(m_header)),
      m_glyph(new QToolButton(m_header)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(6, 4, 4, 4);
    row->setSpacing(6);
    row->addWidget(m_image);
    row->addWidget(m_text, 1);
    row->addWidget(m_glyph);
    m_header->setAutoFillBackground(true);
    of_alignleading(m_text);
    m_glyph->setAutoRaise(true);
    // The header keeps its height whether or not the glyph is shown, so the panes below stay put.
    QSizePolicy keep = m_glyph->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_glyph->setSizePolicy(keep);
    m_glyph->setIcon(drawniconengine::of_icon(drawniconengine::shape::close, m_glyph));
    m_glyph->setToolTip(tr("Close"));
    m_glyph->setAccessibleName(tr("Close"));
    connect(m_glyph, &QToolButton::clicked, this, [this] { ke_glyphclicked(); });
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_imagelist = n_imagelist::of_getlist(QStringLiteral("imgcommon16"));
    applyfont();
}

u_borderpanel_2::~u_borderpanel_2() = default;

void u_borderpanel_2::setthemepanelstyle(int style)
{
    m_themepanelstyle = style;
    m_header->setBackgroundRole(style == 0 ? QPalette::Window : QPalette::Midlight);
    setFrameShadow(style == 0 ? QFrame::Plain : QFrame::Raised);
}

void u_borderpanel_2::setheaderfontsize(int points)
{
    m_headerfontsize = points;
    applyfont();
}

void u_borderpanel_2::setheaderbold(bool on)
{
    m_headerbold = on;
    applyfont();
}

void u_borderpanel_2::applyfont()
{
    QFont f = m_text->font();
    if (m_headerfontsize > 0)
        f.setPointSize(m_headerfontsize);
    f.setBold(m_headerbold);
    m_text->setFont(f);
}

void u_borderpanel_2::of_setheadertext(const QString& as_text)
{
    m_text->setText(as_text);
}

QString u_borderpanel_2::of_getheadertext() const
{
    return m_text->text();
}

void u_borderpanel_2::of_setheaderimage(const QString& as_imagename)
{
    m_imagename = as_imagename;
    const QIcon icon = m_imagelist ? m_imagelist->of_geticon(as_imagename) : QIcon();
    const QSize size = m_imagelist ? m_imagelist->size : QSize(16, 16);
    m_image->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(size, devicePixelRatioF()));
    m_image->setVisible(!icon.isNull());
}

int u_borderpanel_2::of_setheaderimagelist(const QString& as_imagelistname)
{
    n_imagelist* list = n_imagelist::of_getlist(as_imagelistname);
    if (!list)
        return -1;
    m_imagelist = list;
    if (!m_imagename.isEmpty())
        of_setheaderimage(m_imagename);
    return 1;
}

void u_borderpanel_2::of_showglyph(bool ab_show)
{
    m_glyphshown = ab_show;
    m_glyph->setVisible(ab_show);
}

bool u_borderpanel_2::of_isglyphshown() const
{
    return m_glyphshown;
}

void u_borderpanel_2::of_setcontent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_layout->addWidget(content, 1);
    }
}

void u_borderpanel_2::ke_glyphclicked() {}

void u_borderpanel_2::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        of_alignleading(m_text);
    // The header image is a pixmap drawn for one palette and one pixel ratio.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !m_imagename.isEmpty())
        of_setheaderimage(m_imagename);
}

} // namespace zemexp

/*
 * Builds a framed panel from a header row (image, text, glyph) and an optional content widget
 * stacked below it. The setters store their value in Private and push it to the child widgets at
 * once, while changeEvent redoes what depends on layout direction, palette or style. The header
 * image is kept by name, so it can be looked up again when the image list or the palette changes.
 * A click on the glyph ends in the virtual ke_glyphclicked.
 */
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

struct u_borderpanel_2::Private {
    // Members are initialised in declaration order, so m_header must stay declared before the
    // widgets that take it as their parent. Qt's parent ownership deletes them all; the raw
    // pointers here own nothing.
    explicit Private(u_borderpanel_2* panel)
        : m_header(new QWidget(panel)), m_image(new QLabel(m_header)), m_text(new elidedlabel(m_header)),
          m_glyph(new QToolButton(m_header)), m_layout(new QVBoxLayout(panel))
    {
    }

    /// Lays out the header's image, text and glyph.
    void buildheader();
    /// The header text in the set size and weight.
    void applyfont();

    QWidget* m_header;
    QLabel* m_image;
    QLabel* m_text;
    QToolButton* m_glyph;
    QVBoxLayout* m_layout;
    // Becomes null by itself if the content is destroyed elsewhere, so of_setcontent never deletes
    // it a second time.
    QPointer<QWidget> m_content;
    n_imagelist* m_imagelist = nullptr;
    QString m_imagename;
    int m_themepanelstyle = 0;
    int m_headerfontsize = 9;
    bool m_headerbold = false;
    // Kept apart from the widget because isVisible() is also false while the panel itself is not
    // on screen.
    bool m_glyphshown = true;
};

u_borderpanel_2::u_borderpanel_2(QWidget* parent) : QFrame(parent), d(std::make_unique<Private>(this))
{
    d->buildheader();
    // Going through the lambda makes a virtual call, so a derived class's override gets the click.
    connect(d->m_glyph, &QToolButton::clicked, this, [this] { ke_glyphclicked(); });
    setFrameShape(QFrame::StyledPanel);
    // With a header alone the panel does not grow beyond its size hint; of_setcontent lifts this
    // limit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    d->m_imagelist = n_imagelist::of_getlist(QStringLiteral("imgcommon16"));
    d->applyfont();
}

void u_borderpanel_2::Private::buildheader()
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
    // Needed for the background role picked in setthemepanelstyle to be painted; a child widget
    // otherwise lets its parent show through.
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
    m_image->setAccessibleName(tr("Picture"));
}

u_borderpanel_2::~u_borderpanel_2() = default;

int u_borderpanel_2::themepanelstyle() const
{
    return d->m_themepanelstyle;
}

void u_borderpanel_2::setthemepanelstyle(int style)
{
    d->m_themepanelstyle = style;
    d->m_header->setBackgroundRole(style == 0 ? QPalette::Window : QPalette::Midlight);
    setFrameShadow(style == 0 ? QFrame::Plain : QFrame::Raised);
}

int u_borderpanel_2::headerfontsize() const
{
    return d->m_headerfontsize;
}

void u_borderpanel_2::setheaderfontsize(int points)
{
    d->m_headerfontsize = points;
    d->applyfont();
}

bool u_borderpanel_2::headerbold() const
{
    return d->m_headerbold;
}

void u_borderpanel_2::setheaderbold(bool on)
{
    d->m_headerbold = on;
    d->applyfont();
}

void u_borderpanel_2::Private::applyfont()
{
    QFont f = m_text->font();
    // Qt rejects point sizes of 0 or less, so such a value leaves the label's size alone: after
    // 12, setting 0 still draws 12 points, though headerfontsize() then returns 0.
    if (m_headerfontsize > 0)
        f.setPointSize(m_headerfontsize);
    f.setBold(m_headerbold);
    m_text->setFont(f);
}

n_imagelist* u_borderpanel_2::imagelist() const
{
    return d->m_imagelist;
}

void u_borderpanel_2::of_setheadertext(const QString& as_text)
{
    d->m_text->setText(as_text);
    // The glyph says what it closes, so a reader tells it from other close buttons.
    d->m_glyph->setAccessibleName(as_text.isEmpty() ? tr("Close") : tr("Close %1").arg(as_text));
}

QString u_borderpanel_2::of_getheadertext() const
{
    return d->m_text->text();
}

void u_borderpanel_2::of_setheaderimage(const QString& as_imagename)
{
    // Stored before the lookup, so a name this list lacks is still reported by of_getheaderimage
    // and can be found after a change of list.
    d->m_imagename = as_imagename;
    const n_imagelist* list = d->m_imagelist;
    const QIcon icon = list ? list->of_geticon(as_imagename) : QIcon();
    const QSize size = list ? list->size : QSize(16, 16);
    // The size is in device-independent pixels: a 16 by 16 size at a ratio of 2 asks for a pixmap
    // of 32 by 32 pixels.
    d->m_image->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(size, devicePixelRatioF()));
    // A hidden label takes no room in the row, so the text moves up to the leading edge.
    d->m_image->setVisible(!icon.isNull());
}

QString u_borderpanel_2::of_getheaderimage() const
{
    return d->m_imagename;
}

int u_borderpanel_2::of_setheaderimagelist(const QString& as_imagelistname)
{
    n_imagelist* list = n_imagelist::of_getlist(as_imagelistname);
    // Returning before any assignment keeps the former list and picture in use when the name is
    // unknown.
    if (!list)
        return -1;
    d->m_imagelist = list;
    if (!d->m_imagename.isEmpty())
        of_setheaderimage(d->m_imagename);
    return 1;
}

void u_borderpanel_2::of_showglyph(bool ab_show)
{
    d->m_glyphshown = ab_show;
    d->m_glyph->setVisible(ab_show);
}

bool u_borderpanel_2::of_isglyphshown() const
{
    return d->m_glyphshown;
}

void u_borderpanel_2::of_setcontent(QWidget* content)
{
    // Deletion waits for the event loop, so the old content may itself be the sender of the signal
    // that led here.
    if (d->m_content)
        d->m_content->deleteLater();
    d->m_content = content;
    if (content) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The stretch of 1 gives spare height to the content rather than the header, and adding it
        // to the layout makes the panel its parent.
        d->m_layout->addWidget(content, 1);
    }
}

QToolButton* u_borderpanel_2::of_glyph() const
{
    return d->m_glyph;
}

QLabel* u_borderpanel_2::of_headerlabel() const
{
    return d->m_text;
}

QLabel* u_borderpanel_2::of_headerimage() const
{
    return d->m_image;
}

// Does nothing by default: a click neither hides nor closes the panel unless a derived class
// overrides this.
void u_borderpanel_2::ke_glyphclicked() {}

void u_borderpanel_2::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        of_alignleading(d->m_text);
    // The header image is a pixmap drawn for one palette and one pixel ratio.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !d->m_imagename.isEmpty())
        of_setheaderimage(d->m_imagename);
}

} // namespace zemexp

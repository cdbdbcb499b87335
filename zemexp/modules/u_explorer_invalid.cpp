#include "u_explorer_invalid.h"

#include <zemexp/framework/drawniconengine_p.h>
#include <zemexp/framework/leadingalignment_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/modules/explorerlink.h>
#include <zemexp/framework/u_icon.h>
#include <zemexp/framework/u_svc_st.h>

#include <QEvent>
#include <QGridLayout>
#include <QResizeEvent>

namespace zemexp {

namespace {
// The class name's colour on a light window; darker or lighter where the palette needs it.
const QColor classnamecolour(129, 0, 0);
} // namespace

struct u_explorer_invalid::Private {
    QGridLayout* grid = nullptr; // owned by the module, as its layout
};

u_explorer_invalid::u_explorer_invalid(QWidget* parent)
    : u_explorer(parent), st_classname(new u_svc_st(this)), st_2(new u_svc_st(this)), st_1(new u_svc_st(this)),
      uo_1(new u_icon(this)), d(std::make_unique<Private>())
{
    d->grid = new QGridLayout(this);
    uo_1->setimagename(QStringLiteral("STOP"));
    uo_1->setAccessibleName(tr("Stop"));
    st_1->setText(tr("Module not found"));
    st_1->setWordWrap(true);
    st_2->setText(tr("Classname:"));
    st_classname->setAccessibleName(tr("Missing class name"));
    st_classname->setTextInteractionFlags(Qt::TextSelectableByMouse); // so it can be copied into a report
    setAccessibleName(tr("Module not found"));

    // Icon at the top leading corner, the heading beside it, caption and class name under the
    // heading; the last column and row take the rest of the tab.
    d->grid->addWidget(uo_1, 0, 0, 2, 1, Qt::AlignTop);
    d->grid->addWidget(st_1, 0, 1, 1, 3, Qt::AlignVCenter);
    d->grid->setColumnStretch(3, 1);
    // The tab decides the size; the layout only arranges what fits (caption and name stack when narrow).
    d->grid->setSizeConstraint(QLayout::SetNoConstraint);
    d->grid->setRowStretch(3, 1);
    applyfonts();
    applycolours();
    applyalignment();
    arrange();
}

void u_explorer_invalid::applyalignment()
{
    of_alignleading(st_1);
    of_alignleading(st_2);
    of_alignleading(st_classname);
}

u_explorer_invalid::~u_explorer_invalid() = default;

void u_explorer_invalid::ke_explorer_initialize()
{
    u_explorer::ke_explorer_initialize();
    // The class of its own row, as the controller recorded it before this code ran (node ids need
    // not be whole numbers, so a lookup by node could find another row).
    if (explorerlink* link = of_getlink()) {
        const QString recorded = link->of_getopenclass(this);
        st_classname->setText(!recorded.isNull() ? recorded : link->of_getclassnamefromnode(nodeid()));
    }
    arrange();
}

void u_explorer_invalid::applyfonts()
{
    const QFont base = font();
    // A heading of 14 points, larger where the user's own text is large.
    QFont heading = base;
    heading.setPointSizeF(qMax(14.0, base.pointSizeF() + 5.0));
    st_1->setFont(heading);
    QFont bold = base;
    bold.setWeight(QFont::Bold);
    st_classname->setFont(bold);
    st_2->setFont(base);
    const int line = QFontMetrics(base).height();
    d->grid->setHorizontalSpacing(line);
    d->grid->setVerticalSpacing(line / 2);
}

void u_explorer_invalid::applycolours()
{
    QPalette pal = st_classname->palette();
    const QColor wanted = drawniconengine::of_withcontrast(classnamecolour, palette().color(QPalette::Window), 4.5);
    if (pal.color(QPalette::WindowText) == wanted)
        return;
    pal.setColor(QPalette::WindowText, wanted);
    st_classname->setPalette(pal);
}

void u_explorer_invalid::arrange()
{
    // Generous margins in a large tab, tight ones in a small one; in lines of text, not pixels.
    const int line = QFontMetrics(font()).height();
    const int margin = width() >= 40 * line && height() >= 20 * line ? 2 * line : line;
    d->grid->setContentsMargins(margin, margin, margin, margin);
    const QMargins m = d->grid->contentsMargins();
    const int room = width() - m.left() - m.right() - uo_1->width() - d->grid->horizontalSpacing();
    const int oneline = st_2->sizeHint().width() + d->grid->horizontalSpacing() + st_classname->sizeHint().width();
    const bool stacked = room < oneline;
    if (m_arranged && stacked == m_stacked)
        return;
    m_arranged = true;
    m_stacked = stacked;
    d->grid->removeWidget(st_2);
    d->grid->removeWidget(st_classname);
    if (stacked) {
        d->grid->addWidget(st_2, 1, 1, 1, 3);
        d->grid->addWidget(st_classname, 2, 1, 1, 3);
    } else {
        d->grid->addWidget(st_2, 1, 1);
        d->grid->addWidget(st_classname, 1, 2);
    }
}

void u_explorer_invalid::resizeEvent(QResizeEvent* event)
{
    u_explorer::resizeEvent(event);
    arrange();
}

void u_explorer_invalid::changeEvent(QEvent* event)
{
    u_explorer::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        applyfonts();
        m_arranged = false;
        arrange();
    } else if (event->type() == QEvent::PaletteChange) {
        applycolours();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        applyalignment();
    }
}

namespace {
[[maybe_unused]] const bool registered = registerModule<u_explorer_invalid>(QStringLiteral("u_explorer_invalid"));
}

} // namespace zemexp

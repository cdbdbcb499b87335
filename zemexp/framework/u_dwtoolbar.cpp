#include "u_dwtoolbar.h"

#include <zemexp/framework/dropdownbutton_p.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/data/n_svc_ds.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace zemexp {

u_dwtoolbar::u_dwtoolbar(QWidget* parent) : QWidget(parent), dw_1(new QToolBar(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dw_1);
    dw_1->setMovable(false);
    dw_1->setFloatable(false);
    dw_1->setIconSize(QSize(24, 24));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

u_dwtoolbar::~u_dwtoolbar() = default;

void u_dwtoolbar::settoolbardataobject(const QString& as_name)
{
    m_dataobject = as_name;
    rebuild();
}

void u_dwtoolbar::setshowfolderbutton(bool on)
{
    m_showfolderbutton = on;
    rebuild();
}

void u_dwtoolbar::setshowclosebutton(bool on)
{
    m_showclosebutton = on;
    rebuild();
}

bool u_dwtoolbar::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        ensurebuilt();
    return QWidget::event(event);
}

void u_dwtoolbar::ensurebuilt()
{
    if (m_built)
        return;
    m_built = true;
    n_svc_ds ds;
    ds.of_setdataobject(m_dataobject);
    of_settoolbarbuttons(ds);
}

void u_dwtoolbar::rebuild()
{
    if (!m_built)
        return;
    m_built = false;
    ensurebuilt();
}

void u_dwtoolbar::of_settoolbarbuttons(n_svc_ds& ads)
{
    m_built = true;
    const QList<QAction*> old = dw_1->actions();
    dw_1->clear();
    // A widget action deletes its button with it; later, because the rebuild may come from that
    // button's own click.
    for (QAction* a : old)
        a->deleteLater();
    istr_buttons.clear();
    const int cid = ads.columnindex(QStringLiteral("id"));
    const int ctext = ads.columnindex(QStringLiteral("text"));
    const int ctip = ads.columnindex(QStringLiteral("tooltip"));
    const int cimage = ads.columnindex(QStringLiteral("image"));
    const int cdivider = ads.columnindex(QStringLiteral("divider"));
    const int cdisabled = ads.columnindex(QStringLiteral("disabled"));
    const int cdropdown = ads.columnindex(QStringLiteral("dropdown"));
    const int cdata = ads.columnindex(QStringLiteral("tagdata"));
    for (int r = 1; r <= ads.rowcount(); ++r) {
        str_dwtoolbarbutton b;
        b.id = ads.getitemstring(r, cid);
        b.text = ads.getitemstring(r, ctext);
        b.tooltip = ads.getitemstring(r, ctip);
        b.image = ads.getitemstring(r, cimage);
        b.data = ads.getitemstring(r, cdata);
        b.divider = ads.getitemnumber(r, cdivider).value_or(0) != 0;
        b.dropdown = ads.getitemnumber(r, cdropdown).value_or(0) != 0;
        const int index = static_cast<int>(istr_buttons.size()) + 1;
        if (b.divider) {
            dw_1->addSeparator();
        } else {
            QToolButton* button = b.dropdown ? new dropdownbutton(dw_1) : new QToolButton(dw_1);
            button->setAutoRaise(true);
            button->setIcon(n_imagelist::of_resolveicon(b.image));
            // The table keeps the source texts (they reach ke_buttonclicked); the user reads them translated.
            const QString text = shown(b.text);
            const QString tooltip = shown(b.tooltip);
            button->setText(text.isEmpty() ? tooltip : text);
            button->setToolButtonStyle(b.text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
            button->setToolTip(tooltip);
            button->setAccessibleName(tooltip.isEmpty() ? text : tooltip);
            button->setObjectName(QStringLiteral("button_") + b.id);
            button->setEnabled(ads.getitemnumber(r, cdisabled).value_or(0) == 0);
            connect(button, &QToolButton::clicked, this, [this, index] { onclicked(index); });
            if (auto* dd = qobject_cast<dropdownbutton*>(button))
                connect(dd, &dropdownbutton::arrowpressed, this, [this, index] { onarrow(index); });
            dw_1->addWidget(button);
            b.button = button;
            applyhint(b);
        }
        istr_buttons.push_back(std::move(b));
    }
    for (const str_dwtoolbarbutton& b : istr_buttons) {
        if (!b.divider)
            Q_EMIT buttonstatechanged(b.id);
    }
}

QString u_dwtoolbar::shown(const QString& as_text)
{
    if (as_text.isEmpty())
        return as_text;
    return QCoreApplication::translate("zemexp::toolbar_explorer", as_text.toUtf8().constData());
}

void u_dwtoolbar::of_setshortcuthint(const QString& as_id, const QString& as_hint)
{
    m_hints[as_id] = as_hint;
    ensurebuilt();
    for (str_dwtoolbarbutton& b : istr_buttons) {
        if (b.id == as_id && !b.divider)
            applyhint(b);
    }
}

void u_dwtoolbar::applyhint(str_dwtoolbarbutton& b)
{
    if (!b.button)
        return;
    const auto it = m_hints.find(b.id);
    const QString hint = it == m_hints.end() ? QString() : it->second;
    const QString tooltip = shown(b.tooltip);
    b.button->setToolTip(hint.isEmpty() ? tooltip : tr("%1 (%2)").arg(tooltip, hint));
    b.button->setAccessibleDescription(b.button->toolTip());
}

void u_dwtoolbar::onclicked(int index)
{
    const str_dwtoolbarbutton b = istr_buttons[static_cast<size_t>(index - 1)];
    // A check button's state belongs to its owner (of_buttoncheck): undo the toggle of the click.
    if (b.button && b.button->isCheckable())
        b.button->setChecked(!b.button->isChecked());
    ke_buttonclicked(b.id, b.text, b.data);
}

void u_dwtoolbar::onarrow(int index)
{
    int x = 0;
    int y = 0;
    of_getmenudropdowncoordinates(istr_buttons[static_cast<size_t>(index - 1)].id, x, y);
    ke_dropdowncoordinate(index, x, y);
}

int u_dwtoolbar::indexof(const QString& as_id)
{
    ensurebuilt();
    for (size_t i = 0; i < istr_buttons.size(); ++i) {
        if (!istr_buttons[i].divider && istr_buttons[i].id == as_id)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QToolButton* u_dwtoolbar::of_getbutton(const QString& as_id)
{
    const int i = indexof(as_id);
    return i > 0 ? istr_buttons[static_cast<size_t>(i - 1)].button.data() : nullptr;
}

const std::vector<str_dwtoolbarbutton>& u_dwtoolbar::of_getbuttons()
{
    ensurebuilt();
    return istr_buttons;
}

int u_dwtoolbar::of_buttonenable(const QString& as_id, bool ab_enable)
{
    QToolButton* b = of_getbutton(as_id);
    if (!b)
        return -1;
    b->setEnabled(ab_enable);
    Q_EMIT buttonstatechanged(as_id);
    return 1;
}

int u_dwtoolbar::of_buttoncheck(const QString& as_id, bool ab_check)
{
    QToolButton* b = of_getbutton(as_id);
    if (!b)
        return -1;
    b->setCheckable(true);
    b->setChecked(ab_check);
    Q_EMIT buttonstatechanged(as_id);
    return 1;
}

bool u_dwtoolbar::of_isbuttonchecked(const QString& as_id)
{
    QToolButton* b = of_getbutton(as_id);
    return b && b->isChecked();
}

bool u_dwtoolbar::of_isbuttonenabled(const QString& as_id)
{
    QToolButton* b = of_getbutton(as_id);
    return b && b->isEnabled();
}

int u_dwtoolbar::of_getmenudropdowncoordinates(const QString& as_id, int& ai_x, int& ai_y)
{
    QToolButton* b = of_getbutton(as_id);
    if (!b)
        return -1;
    // The button's leading bottom corner: menus open towards the reading direction.
    const QPoint p = b->mapToGlobal(QPoint(b->isRightToLeft() ? b->width() : 0, b->height()));
    ai_x = p.x();
    ai_y = p.y();
    return 1;
}

void u_dwtoolbar::ke_buttonclicked(const QString& /*buttonid*/, const QString& /*buttontext*/,
                                   const QString& /*buttondata*/)
{
}

void u_dwtoolbar::ke_dropdown(const QString& /*buttonid*/, const QString& /*buttontext*/,
                              const QString& /*buttondata*/, int /*popx*/, int /*popy*/)
{
}

void u_dwtoolbar::ke_dropdowncoordinate(int buttonindex, int popx, int popy)
{
    if (buttonindex < 1 || buttonindex > static_cast<int>(istr_buttons.size()))
        return;
    const str_dwtoolbarbutton& b = istr_buttons[static_cast<size_t>(buttonindex - 1)];
    ke_dropdown(b.id, b.text, b.data, popx, popy);
}

} // namespace zemexp

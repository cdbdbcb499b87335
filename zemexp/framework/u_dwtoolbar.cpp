#include "u_dwtoolbar.h"

#include <zemexp/framework/dropdownbutton_p.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/data/n_svc_ds.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include <map>

namespace zemexp {

namespace {

/// A button-table text as the user reads it: translated where the application has a translation.
QString shown(const QString& as_text)
{
    if (as_text.isEmpty())
        return as_text;
    return QCoreApplication::translate("zemexp::toolbar_explorer", as_text.toUtf8().constData());
}

// The button table's columns, by number (0 for one the table lacks: its cells read as empty).
struct buttoncolumns {
    explicit buttoncolumns(const n_svc_ds& ads)
        : id(ads.columnindex(QStringLiteral("id"))), text(ads.columnindex(QStringLiteral("text"))),
          tooltip(ads.columnindex(QStringLiteral("tooltip"))), image(ads.columnindex(QStringLiteral("image"))),
          divider(ads.columnindex(QStringLiteral("divider"))), disabled(ads.columnindex(QStringLiteral("disabled"))),
          dropdown(ads.columnindex(QStringLiteral("dropdown"))), data(ads.columnindex(QStringLiteral("tagdata")))
    {
    }
    int id;
    int text;
    int tooltip;
    int image;
    int divider;
    int disabled;
    int dropdown;
    int data;
};

// Row `r` of the button table as the toolbar keeps it (no button yet).
str_dwtoolbarbutton readbutton(const n_svc_ds& ads, int r, const buttoncolumns& c)
{
    str_dwtoolbarbutton b;
    b.id = ads.getitemstring(r, c.id);
    b.text = ads.getitemstring(r, c.text);
    b.tooltip = ads.getitemstring(r, c.tooltip);
    b.image = ads.getitemstring(r, c.image);
    b.data = ads.getitemstring(r, c.data);
    b.divider = ads.getitemnumber(r, c.divider).value_or(0) != 0;
    b.dropdown = ads.getitemnumber(r, c.dropdown).value_or(0) != 0;
    return b;
}

} // namespace

struct u_dwtoolbar::Private {
    explicit Private(u_dwtoolbar* toolbar) : q(toolbar) {}

    /// Builds the buttons from the button table, unless they are built already.
    void ensurebuilt();
    /// Builds the buttons again after a setting changed, if they were built.
    void rebuild();
    /// Takes the old buttons off the toolbar; they are deleted later, since the rebuild may come from
    /// one of their own clicks.
    void clearbuttons();
    /// The button of item `index` (1-based), set up from its record.
    [[nodiscard]] QToolButton* makebutton(const str_dwtoolbarbutton& b, int index, bool enabled);
    /// The button's tooltip, with the shortcut hint its id has.
    void applyhint(str_dwtoolbarbutton& b);
    /// The toolbar's own button for what does not fit; nullptr while it has none.
    [[nodiscard]] QToolButton* morebutton() const;
    void namemorebutton();
    /// Puts the buttons in the focus chain at the toolbar's own place, in display order.
    void chainbuttons();
    /// A check button's pressed face in a tint of the highlight: styles draw it in the button
    /// colour, which in dark palettes is the window's own, so pressed looked like released.
    void tintchecked(QToolButton* b) const;
    void onclicked(int index);
    void onarrow(int index);
    /// Item number (1-based) of the button with that id; 0 for none.
    [[nodiscard]] int indexof(const QString& as_id);

    u_dwtoolbar* q;
    QString m_dataobject;
    std::map<QString, QString> m_hints;
    bool m_showfolderbutton = true;
    bool m_showclosebutton = true;
    bool m_mdiparent = false;
    bool m_built = false;
};

u_dwtoolbar::u_dwtoolbar(QWidget* parent)
    : QWidget(parent), dw_1(new QToolBar(this)), d(std::make_unique<Private>(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dw_1);
    dw_1->setMovable(false);
    dw_1->setFloatable(false);
    dw_1->setIconSize(QSize(24, 24));
    dw_1->setAccessibleName(tr("Buttons"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

u_dwtoolbar::~u_dwtoolbar() = default;

QString u_dwtoolbar::toolbardataobject() const
{
    return d->m_dataobject;
}

void u_dwtoolbar::settoolbardataobject(const QString& as_name)
{
    d->m_dataobject = as_name;
    d->rebuild();
}

bool u_dwtoolbar::showfolderbutton() const
{
    return d->m_showfolderbutton;
}

void u_dwtoolbar::setshowfolderbutton(bool on)
{
    d->m_showfolderbutton = on;
    d->rebuild();
}

bool u_dwtoolbar::showclosebutton() const
{
    return d->m_showclosebutton;
}

void u_dwtoolbar::setshowclosebutton(bool on)
{
    d->m_showclosebutton = on;
    d->rebuild();
}

bool u_dwtoolbar::mdiparent() const
{
    return d->m_mdiparent;
}

void u_dwtoolbar::setmdiparent(bool on)
{
    d->m_mdiparent = on;
}

bool u_dwtoolbar::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        d->ensurebuilt();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::PaletteChange) {
        for (const str_dwtoolbarbutton& b : istr_buttons) {
            if (b.button && b.button->isCheckable())
                d->tintchecked(b.button);
        }
    }
    return handled;
}

void u_dwtoolbar::Private::tintchecked(QToolButton* b) const
{
    const QPalette own = q->palette();
    const QColor window = own.color(QPalette::Window);
    const QColor highlight = own.color(QPalette::Highlight);
    const auto blend = [&](int w, int h) { return (w * 3 + h * 2) / 5; };
    QPalette p = b->palette();
    p.setColor(QPalette::Button, QColor(blend(window.red(), highlight.red()), blend(window.green(), highlight.green()),
                                        blend(window.blue(), highlight.blue())));
    b->setPalette(p);
}

void u_dwtoolbar::Private::ensurebuilt()
{
    if (m_built)
        return;
    m_built = true;
    n_svc_ds ds;
    ds.of_setdataobject(m_dataobject);
    q->of_settoolbarbuttons(ds);
}

void u_dwtoolbar::Private::rebuild()
{
    if (!m_built)
        return;
    m_built = false;
    ensurebuilt();
}

void u_dwtoolbar::of_settoolbarbuttons(n_svc_ds& ads)
{
    d->m_built = true;
    d->clearbuttons();
    const buttoncolumns c(ads);
    for (int r = 1; r <= ads.rowcount(); ++r) {
        str_dwtoolbarbutton b = readbutton(ads, r, c);
        if (b.divider) {
            dw_1->addSeparator();
        } else {
            const int index = static_cast<int>(istr_buttons.size()) + 1;
            QToolButton* button = d->makebutton(b, index, ads.getitemnumber(r, c.disabled).value_or(0) == 0);
            dw_1->addWidget(button);
            b.button = button;
            d->applyhint(b);
        }
        istr_buttons.push_back(std::move(b));
    }
    d->namemorebutton();
    d->chainbuttons();
    for (const str_dwtoolbarbutton& b : istr_buttons) {
        if (!b.divider)
            Q_EMIT buttonstatechanged(b.id);
    }
}

QToolButton* u_dwtoolbar::Private::morebutton() const
{
    return q->dw_1->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
}

void u_dwtoolbar::Private::namemorebutton()
{
    if (QToolButton* more = morebutton())
        more->setAccessibleName(tr("More buttons"));
}

void u_dwtoolbar::Private::chainbuttons()
{
    // The buttons are made when the toolbar is first shown, after the panes beside it, and a new
    // widget joins the end of the window's focus chain: Tab would reach them last.
    QWidget* previous = q->dw_1;
    const Qt::FocusPolicy own = previous->focusPolicy();
    previous->setFocusPolicy(Qt::TabFocus); // setTabOrder ignores a widget that takes no focus
    for (const str_dwtoolbarbutton& b : q->istr_buttons) {
        if (!b.button)
            continue;
        QWidget::setTabOrder(previous, b.button);
        previous = b.button;
    }
    if (QToolButton* more = morebutton())
        QWidget::setTabOrder(previous, more);
    q->dw_1->setFocusPolicy(own);
}

void u_dwtoolbar::Private::clearbuttons()
{
    const QList<QAction*> old = q->dw_1->actions();
    q->dw_1->clear();
    // A widget action deletes its button with it.
    for (QAction* a : old)
        a->deleteLater();
    q->istr_buttons.clear();
}

QToolButton* u_dwtoolbar::Private::makebutton(const str_dwtoolbarbutton& b, int index, bool enabled)
{
    QToolButton* button = b.dropdown ? new dropdownbutton(q->dw_1) : new QToolButton(q->dw_1);
    button->setAutoRaise(true);
    button->setIcon(n_imagelist::of_resolveicon(b.image));
    // The table keeps the source texts (they reach ke_buttonclicked); the user reads them translated.
    const QString text = shown(b.text);
    const QString tooltip = shown(b.tooltip);
    button->setText(text.isEmpty() ? tooltip : text);
    button->setToolButtonStyle(b.text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setToolTip(tooltip);
    // Read by the caption it shows, as a sighted user reads it; the tooltip is the description.
    button->setAccessibleName(text.isEmpty() ? tooltip : text);
    button->setObjectName(QStringLiteral("button_") + b.id);
    button->setEnabled(enabled);
    connect(button, &QToolButton::clicked, q, [this, index] { onclicked(index); });
    if (auto* dd = qobject_cast<dropdownbutton*>(button))
        connect(dd, &dropdownbutton::arrowpressed, q, [this, index] { onarrow(index); });
    return button;
}

void u_dwtoolbar::of_setshortcuthint(const QString& as_id, const QString& as_hint)
{
    d->m_hints[as_id] = as_hint;
    d->ensurebuilt();
    for (str_dwtoolbarbutton& b : istr_buttons) {
        if (b.id == as_id && !b.divider)
            d->applyhint(b);
    }
}

void u_dwtoolbar::Private::applyhint(str_dwtoolbarbutton& b)
{
    if (!b.button)
        return;
    const auto it = m_hints.find(b.id);
    const QString hint = it == m_hints.end() ? QString() : it->second;
    const QString tooltip = shown(b.tooltip);
    b.button->setToolTip(hint.isEmpty() ? tooltip : tr("%1 (%2)").arg(tooltip, hint));
    b.button->setAccessibleDescription(b.button->toolTip());
}

void u_dwtoolbar::Private::onclicked(int index)
{
    const str_dwtoolbarbutton b = q->istr_buttons[static_cast<size_t>(index - 1)];
    // A check button's state belongs to its owner (of_buttoncheck): undo the toggle of the click.
    if (b.button && b.button->isCheckable())
        b.button->setChecked(!b.button->isChecked());
    q->ke_buttonclicked(b.id, b.text, b.data);
}

void u_dwtoolbar::Private::onarrow(int index)
{
    int x = 0;
    int y = 0;
    q->of_getmenudropdowncoordinates(q->istr_buttons[static_cast<size_t>(index - 1)].id, x, y);
    q->ke_dropdowncoordinate(index, x, y);
}

int u_dwtoolbar::Private::indexof(const QString& as_id)
{
    ensurebuilt();
    const std::vector<str_dwtoolbarbutton>& buttons = q->istr_buttons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].divider && buttons[i].id == as_id)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QToolButton* u_dwtoolbar::of_getbutton(const QString& as_id)
{
    const int i = d->indexof(as_id);
    return i > 0 ? istr_buttons[static_cast<size_t>(i - 1)].button.data() : nullptr;
}

const std::vector<str_dwtoolbarbutton>& u_dwtoolbar::of_getbuttons()
{
    d->ensurebuilt();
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
    d->tintchecked(b);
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

void u_dwtoolbar::ke_dropdown(const QString& /*buttonid*/, const QString& /*buttontext*/, const QString& /*buttondata*/,
                              int /*popx*/, int /*popy*/)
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

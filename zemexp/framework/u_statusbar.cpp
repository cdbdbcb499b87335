/*
 * Keeps one to four text labels in a status bar, addressed from 1. Changing their number, or the
 * anchoring of the last one, discards all labels and builds new ones that take over the old texts,
 * so a label obtained earlier must not be kept across such a change. The layout number is not
 * stored separately: it is the length of the label list.
 */
#include "u_statusbar.h"

#include <zemexp/framework/elidedlabel_p.h>
#include <zemexp/framework/gripaccessibility_p.h>
#include <zemexp/framework/leadingalignment_p.h>

#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <vector>

namespace zemexp {

struct u_statusbar::Private {
    // An entry turns null if its label is deleted elsewhere, but keeps its place, so the other
    // panels keep their numbers.
    std::vector<QPointer<QLabel>> m_panels;
    bool m_anchorlastpanel = false;
    // Makes of_setlayout rebuild although the number of panels is unchanged.
    bool m_relayout = false;
};

u_statusbar::u_statusbar(QWidget* parent) : QStatusBar(parent), d(std::make_unique<Private>())
{
    of_installgripaccessibility();
    of_setlayout(1);
}

u_statusbar::~u_statusbar() = default;

void u_statusbar::changeEvent(QEvent* event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        for (const auto& p : d->m_panels)
            of_alignleading(p);
    }
}

bool u_statusbar::anchorlastpanel() const
{
    return d->m_anchorlastpanel;
}

void u_statusbar::setanchorlastpanel(bool on)
{
    d->m_anchorlastpanel = on;
    d->m_relayout = true;
    of_setlayout(of_getlayout());
}

int u_statusbar::of_getlayout() const
{
    return static_cast<int>(d->m_panels.size());
}

int u_statusbar::of_setlayout(int ai_layout)
{
    if (ai_layout < 1 || ai_layout > 4)
        return -1;
    if (ai_layout == of_getlayout() && !d->m_relayout)
        return 1; // every activation asks for layout 1: nothing to rebuild
    d->m_relayout = false;
    // Going from 3 panels to 2 drops the third text; going from 2 to 4 leaves panels 3 and 4
    // empty.
    std::vector<QString> texts;
    for (const auto& p : d->m_panels) {
        texts.push_back(p ? p->text() : QString());
        if (p) {
            removeWidget(p);
            p->deleteLater();
        }
    }
    d->m_panels.clear();
    for (int i = 1; i <= ai_layout; ++i) {
        auto* label = new elidedlabel(this); // a long text is cut short, not the window widened
        of_alignleading(label);
        // No accessible name of its own: a screen reader reads the panel by what it says.
        if (static_cast<size_t>(i) <= texts.size())
            label->setText(texts[static_cast<size_t>(i - 1)]);
        // Panel 1 does not count as last, so in layout 1 it still stretches, anchored or not.
        const bool last = i == ai_layout && i > 1;
        if (i == 1)
            addWidget(label, 1);
        else if (last && d->m_anchorlastpanel)
            addPermanentWidget(label);
        else
            addWidget(label);
        d->m_panels.emplace_back(label);
    }
    return 1;
}

int u_statusbar::of_settext(int ai_panel, const QString& as_text)
{
    QLabel* p = of_panel(ai_panel);
    if (!p)
        return -1;
    p->setText(as_text);
    return 1;
}

QString u_statusbar::of_gettext(int ai_panel) const
{
    const QLabel* p = of_panel(ai_panel);
    return p ? p->text() : QString();
}

QLabel* u_statusbar::of_panel(int ai_panel) const
{
    if (ai_panel < 1 || ai_panel > static_cast<int>(d->m_panels.size()))
        return nullptr;
    return d->m_panels[static_cast<size_t>(ai_panel - 1)];
}

} // namespace zemexp

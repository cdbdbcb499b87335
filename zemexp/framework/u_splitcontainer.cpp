/*
 * Shows or hides the two children of a horizontal splitter by a part number, and remembers the
 * last number it accepted.
 */
#include "u_splitcontainer.h"

#include <zemexp/framework/gripaccessibility_p.h>

namespace zemexp {

struct u_splitcontainer::Private {
    int m_showpart = 0;
};

u_splitcontainer::u_splitcontainer(QWidget* parent) : QSplitter(Qt::Horizontal, parent), d(std::make_unique<Private>())
{
    setChildrenCollapsible(false);
    of_installgripaccessibility();
}

u_splitcontainer::~u_splitcontainer() = default;

int u_splitcontainer::showpart() const
{
    return d->m_showpart;
}

int u_splitcontainer::of_showsplitpart(int ai_part)
{
    if (ai_part < 0 || ai_part > 2)
        return -1;
    d->m_showpart = ai_part;
    // A part not yet added is skipped, though the number is stored; adding it later does not apply
    // that number.
    if (QWidget* first = widget(0))
        first->setVisible(ai_part != 2);
    if (QWidget* second = widget(1))
        second->setVisible(ai_part != 1);
    return 1;
}

} // namespace zemexp

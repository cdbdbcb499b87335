#include "u_splitcontainer.h"

namespace zemexp {

u_splitcontainer::u_splitcontainer(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
}

u_splitcontainer::~u_splitcontainer() = default;

int u_splitcontainer::of_showsplitpart(int ai_part)
{
    if (ai_part < 0 || ai_part > 2)
        return -1;
    m_showpart = ai_part;
    apply();
    return 1;
}

void u_splitcontainer::apply()
{
    if (QWidget* first = widget(0))
        first->setVisible(m_showpart != 2);
    if (QWidget* second = widget(1))
        second->setVisible(m_showpart != 1);
}

} // namespace zemexp

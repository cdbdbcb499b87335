/*
 * Gives the framework splitter an accessible name; its splitting behaviour comes from the base
 * class.
 */
#include "u_splitcontainer_explorer.h"

namespace zemexp {

u_splitcontainer_explorer::u_splitcontainer_explorer(QWidget* parent) : u_splitcontainer(parent)
{
    setAccessibleName(tr("Explorer splitter"));
}

u_splitcontainer_explorer::~u_splitcontainer_explorer() = default;

} // namespace zemexp

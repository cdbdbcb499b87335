#include "explorerpane.h"

#include <zemexp/modules/explorerlink.h>

namespace zemexp {

explorerpane::explorerpane() = default;
explorerpane::~explorerpane() = default;

void explorerpane::of_setexplorer(explorerlink* anv_explorer)
{
    m_link = anv_explorer;
    inv_explorer = anv_explorer ? anv_explorer->of_guard() : QPointer<n_explorer>();
}

n_explorer* explorerpane::of_getexplorer() const
{
    explorerlink* link = of_getlink();
    return link ? link->of_explorer() : nullptr;
}

explorerlink* explorerpane::of_getlink() const
{
    return inv_explorer.isNull() ? nullptr : m_link;
}

} // namespace zemexp

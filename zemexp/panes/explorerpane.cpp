/*
 * Ties a pane to its controller with a link and a guard that of_setexplorer sets together; passing
 * null unbinds the pane.
 */
#include "explorerpane.h"

#include <zemexp/modules/explorerlink.h>

namespace zemexp {

struct explorerpane::Private {
    explorerlink* link = nullptr; // valid while inv_explorer is not null
};

explorerpane::explorerpane() : d(std::make_unique<Private>()) {}
explorerpane::~explorerpane() = default;

void explorerpane::of_setexplorer(explorerlink* anv_explorer)
{
    d->link = anv_explorer;
    inv_explorer = anv_explorer ? anv_explorer->of_guard() : QPointer<n_explorer>();
}

n_explorer* explorerpane::of_getexplorer() const
{
    explorerlink* link = of_getlink();
    return link ? link->of_explorer() : nullptr;
}

explorerlink* explorerpane::of_getlink() const
{
    // The link is not cleared when the controller dies, but the guard is, so the guard is tested
    // first.
    return inv_explorer.isNull() ? nullptr : d->link;
}

} // namespace zemexp

#include "explorerpane.h"

#include <zemexp/controller/n_explorer.h>

namespace zemexp {

explorerpane::explorerpane() = default;
explorerpane::~explorerpane() = default;

void explorerpane::of_setexplorer(n_explorer* anv_explorer)
{
    inv_explorer = anv_explorer;
}

n_explorer* explorerpane::of_getexplorer() const
{
    return inv_explorer;
}

} // namespace zemexp

#include "explorerlink.h"

namespace zemexp {

explorerlink::~explorerlink() = default;

} // namespace zemexp

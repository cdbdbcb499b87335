#include "runtimeerror.h"

namespace zemexp {

// Out of line so that the type information has one home in the library.
runtimeerror::~runtimeerror() = default;

} // namespace zemexp

/*
 * Defines the virtual destructor through which sources are deleted as their base type.
 */
#include "listviewsource.h"

namespace zemexp {

listviewsource::~listviewsource() = default;

} // namespace zemexp

#pragma once

#include <zemexp/framework/sheetsuspension_p.h>

namespace zemexp {

/// Suspends a tab strip's selection events for a scope and restores the previous state; `resume`
/// and `suspend` toggle them inside the scope.
class sheeteventsuspension : public sheetsuspension<&u_sheets::of_areeventssuspended, &u_sheets::of_suspendevents> {
public:
    using sheetsuspension::sheetsuspension;
};

} // namespace zemexp

#pragma once

#include <zemexp/framework/sheetsuspension_p.h>

namespace zemexp {

/// Stops a tab strip's repainting for a scope; `resume` and `suspend` toggle it inside the scope.
/// It ends as it found the strip: drawing stays off while an outer suspension holds.
class sheetdrawsuspension : public sheetsuspension<&u_sheets::of_isdrawsuspended, &u_sheets::of_suspenddraw> {
public:
    using sheetsuspension::sheetsuspension;
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

namespace zemexp {

/// Shows the hourglass for its lifetime; every return path restores the cursor.
class ZEMEXP_EXPORT waitcursor {
public:
    waitcursor();
    ~waitcursor();
    waitcursor(const waitcursor&) = delete;
    waitcursor& operator=(const waitcursor&) = delete;
};

} // namespace zemexp

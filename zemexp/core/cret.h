#pragma once

namespace zemexp {

/// Return codes shared by the shell: an operation went through, or it was refused or cancelled.
struct cret {
    static constexpr int success = 1;
    static constexpr int failure = -1;
};

} // namespace zemexp

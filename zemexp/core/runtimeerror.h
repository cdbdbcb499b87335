#pragma once

#include <zemexp/zemexp_export.h>

#include <stdexcept>

namespace zemexp {

/// The error class that the shell's own protected blocks catch (and nothing else).
class ZEMEXP_EXPORT runtimeerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~runtimeerror() override;
};

} // namespace zemexp

#pragma once

#include <zemexp/core/n_svc_base.h>

#include <QString>

namespace zemexp {

/// Emptiness rule of the framework: a null text or one made only of blanks is empty.
class ZEMEXP_EXPORT n_svc_isempty : public n_svc_base {
    Q_OBJECT
public:
    using n_svc_base::n_svc_base;

    /// True when `as_text` is null or holds nothing but white space.
    [[nodiscard]] static bool of_isempty(const QString& as_text);
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QPointer>

namespace zemexp {

class n_explorer;

/// What every pane adds to its framework base: a non-owning reference back to its controller.
class ZEMEXP_EXPORT explorerpane {
public:
    explorerpane();
    virtual ~explorerpane();
    explorerpane(const explorerpane&) = delete;
    explorerpane& operator=(const explorerpane&) = delete;

    /// Binds the pane to its controller (a later call replaces the reference).
    void of_setexplorer(n_explorer* anv_explorer);
    /// The bound controller; nullptr while unbound or after the controller went away.
    [[nodiscard]] n_explorer* of_getexplorer() const;

protected:
    QPointer<n_explorer> inv_explorer;
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QPointer>

#include <memory>

namespace zemexp {

class explorerlink;
class n_explorer;

/// A pane's binding to its controller: set by the controller's registration, not owned.
class ZEMEXP_EXPORT explorerpane {
public:
    explorerpane();
    virtual ~explorerpane();
    explorerpane(const explorerpane&) = delete;
    explorerpane& operator=(const explorerpane&) = delete;

    void of_setexplorer(explorerlink* anv_explorer);
    [[nodiscard]] n_explorer* of_getexplorer() const;

protected:
    /// The controller the pane is registered with; null once it is gone.
    QPointer<n_explorer> inv_explorer;
    /// The same controller as the link the panes raise its events through; nullptr once it is gone.
    [[nodiscard]] explorerlink* of_getlink() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

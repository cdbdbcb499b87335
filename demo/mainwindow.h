#pragma once

#include <zemexp/shell/explorerwindow.h>

namespace zemexp {
class n_svc_ds;
} // namespace zemexp

/// The demo's explorer window: the library's ready-made window showing the demo's module table.
class mainwindow : public zemexp::explorerwindow {
    Q_OBJECT
public:
    /// Shows the module table `modules` in the tree, its texts in the user's language, and opens
    /// its first module.
    explicit mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent = nullptr);
    ~mainwindow() override;

    /// Keeps the session in `path`: restores it now unless `ab_restore` is false (a problem shows in
    /// the status bar), then writes it after each change and, as the close questions left it, when
    /// the window closes.
    void of_usesession(const QString& path, bool ab_restore);
};

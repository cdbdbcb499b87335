#pragma once

#include <zemexp/zemexp_export.h>

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace zemexp {

class explorerview;
class n_explorer;

/// A main window whose central widget is an `explorerview`. Closing the window closes every module
/// first through the close protocol; a module that refuses keeps the window open.
///
/// @code
/// zemexp::explorerwindow window;
/// window.view()->of_loadmodules("modules.json");
/// window.show();
/// @endcode
class ZEMEXP_EXPORT explorerwindow : public QMainWindow {
    Q_OBJECT
public:
    /// With a plain `n_explorer`, owned by the view.
    explicit explorerwindow(QWidget* parent = nullptr);
    /// With the host's controller, owned by the view from now on.
    explicit explorerwindow(std::unique_ptr<n_explorer> explorer, QWidget* parent = nullptr);
    ~explorerwindow() override;

    /// The six panes and their controller.
    [[nodiscard]] explorerview* view() const;
    /// The view's controller.
    [[nodiscard]] n_explorer* explorer() const;

protected:
    /// Asks the controller's `of_cleanup`; −1 (a module refused) keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<explorerview> m_view;
};

} // namespace zemexp

#pragma once

#include <QMainWindow>

#include <memory>

namespace zemexp {
class n_explorer;
class n_svc_ds;
} // namespace zemexp

/// The demo's explorer window: toolbar on top, the tree beside the title bar and the module tabs,
/// the status bar at the bottom, all six panes registered with one controller.
class mainwindow : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the panes and shows the module table `modules` in the tree.
    explicit mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent = nullptr);
    ~mainwindow() override;

    [[nodiscard]] zemexp::n_explorer* explorer() const { return m_explorer.get(); }

protected:
    /// Closes every module first; a module that refuses keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<zemexp::n_explorer> m_explorer;
};

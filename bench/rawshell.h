#pragma once

// The raw-toolkit twin's window (Qt only: the start-up twin links no library code).

#include <QLabel>

#include <memory>

class QAction;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeView;
class QWidget;

namespace zxbench {

/// The same six widget kinds as the explorer, in the same layout.
struct rawshell {
    /// `tree` is the view to put in the tree's place (a QTreeView or QTreeWidget); owned afterwards.
    /// With `show`, the window is shown and settled before the constructor returns.
    explicit rawshell(QTreeView* tree, bool show = true);
    ~rawshell();
    rawshell(const rawshell&) = delete;
    rawshell& operator=(const rawshell&) = delete;

    std::unique_ptr<QWidget> window;
    QTreeView* tree;
    QToolBar* toolbar;
    QAction* closeaction; ///< the toolbar's Close button
    QSplitter* splitter;
    QLabel* title;
    QTabWidget* tabs;
    QStatusBar* status;
    QLabel* statuslabel;
};

/// Lets pending events, deferred deletions and paints finish outside the timed part.
void settle();

} // namespace zxbench

#pragma once

#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorerwindow.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zemexp {

class u_explorer;

/// The tester's controller: notes what the shell decided where the module's answers surface.
class testerexplorer : public n_explorer {
public:
    using n_explorer::n_explorer;
    int ke_tvselectionchanging(int oldhandle, int newhandle) override;
    void ke_moduleopened(const QString& as_classname, const QString& as_title) override;

    /// The last answer to a selection change: 1 kept, 0 let go; empty when none was asked.
    std::optional<int> lastchanging;
    int opened = 0;
};

/// A shown explorer window around a module table of two items: a neutral module first (node 1,
/// slot 1, which close-all keeps), then the module under test (node 2).
class testerwindow {
public:
    static constexpr int startnode = 1;
    static constexpr int modulenode = 2;
    /// The label of the first item.
    static QString startlabel();
    /// The class of the first item's module, registered for as long as a tester window exists.
    static QString startclass();

    explicit testerwindow(const QString& as_classname);
    ~testerwindow();
    testerwindow(const testerwindow&) = delete;
    testerwindow& operator=(const testerwindow&) = delete;

    [[nodiscard]] testerexplorer* explorer() const;
    [[nodiscard]] explorerwindow* window() const;
    /// The objects whose signals a module may connect to: controller, panes, window.
    [[nodiscard]] std::vector<QObject*> of_watched() const;

    /// The item of a node; 0 when the tree has none.
    [[nodiscard]] int of_item(int node) const;
    [[nodiscard]] QString of_label(int node) const;
    /// Selects a node's item the way a click does and lets the shell settle; the tree's answer.
    int of_select(int node);
    /// The module open for a node; nullptr when none.
    [[nodiscard]] u_explorer* of_module(int node) const;
    /// The module in the tab in front; nullptr when none.
    [[nodiscard]] u_explorer* of_front() const;
    /// Closes everything unasked and deletes the window and its controller.
    void of_destroy();

    /// Runs what the event loop holds, deferred deletions included, until the shell is idle.
    static void of_settle();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

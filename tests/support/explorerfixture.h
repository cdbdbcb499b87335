#pragma once

#include "recordingmodule.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/core/messagebox.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/shell/explorerview.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>
#include <vector>

/// In a test helper that answers bool: records a failed check in the running test and answers
/// false, so the caller's QVERIFY(helper(...)) stops the test there.
#define ZX_REQUIRE(cond, message)                                                                                      \
    do {                                                                                                               \
        if (!QTest::qVerify(static_cast<bool>(cond), #cond, message, __FILE__, __LINE__))                              \
            return false;                                                                                              \
    } while (false)

namespace zemexp::test {

/// A module table on the `explorer_tree` definition, filled row by row.
class moduletable {
public:
    moduletable();
    /// Appends a row; returns its row number. A null `sortorder` stays null.
    int add(int parentnode, int node, const QString& label, const QString& classname = QStringLiteral("u_rec"),
            const QVariant& sortorder = {}, const QString& tabtext = {}, const QString& picture = {},
            const QString& selectedpicture = {}, int expanded = 1);
    n_svc_ds ds;
};

/// Home, A and its child A1, all of the recording module's class.
struct threemodules : moduletable {
    threemodules()
    {
        add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        add(0, 2, QStringLiteral("A"), QStringLiteral("u_rec"), 2.0);
        add(2, 3, QStringLiteral("A1"), QStringLiteral("u_rec"), 1.0);
    }
};

/// A controller that logs its `ke_moduleopened` hook into the event log, and counts the closes
/// that reach its `ke_closemodule` (with the module each was for).
class recordingexplorer : public n_explorer {
    Q_OBJECT
public:
    using n_explorer::n_explorer;
    void ke_moduleopened(const QString& as_classname, const QString& as_title) override;
    /// Runs the base unless `refuseclose`.
    void ke_closemodule() override;
    QStringList opened;
    std::vector<QPointer<u_explorer>> closing;
    bool refuseclose = false;
};

/// The six panes on a real, shown `explorerview`, and a controller of the tests' own.
class explorerwindow {
public:
    explorerwindow();
    ~explorerwindow();
    /// Destroys window and controller, unasked, and builds new ones as the constructor does.
    void rebuild();
    explorerwindow(const explorerwindow&) = delete;
    explorerwindow& operator=(const explorerwindow&) = delete;

    /// Registers all six panes with the controller.
    void registerall();
    /// of_setmodules + of_populatemodules; returns the latter's answer.
    int populate(const moduletable& table);

    /// Handle of the first item whose label starts with `label` (the marker may follow); 0 if none.
    [[nodiscard]] int handle(const QString& label) const;
    /// The module open for a tree item's label, found through the controller's slots.
    [[nodiscard]] recordingmodule* module(const QString& label) const;
    [[nodiscard]] recordingmodule* current() const;
    [[nodiscard]] QString label(int handle) const;

    std::unique_ptr<explorerview> window; ///< the panes, registered with nobody until `registerall`
    std::unique_ptr<recordingexplorer> explorer;
    QPointer<u_tv_explorer> tree;
    QPointer<u_sheets_explorer> sheets;
    QPointer<u_dwtb_explorer> toolbar;
    QPointer<u_splitcontainer_explorer> splitter;
    QPointer<u_border_explorer> title;
    QPointer<u_statusbar_explorer> status;
};

/// What is wrong with the shell's state, or "" when slots, tabs, current module and tree selection
/// agree: one slot per tab, the current module live and in front while tabs are open, the tree on its
/// item; no current module without tabs.
QString inconsistency(const explorerwindow& w);

/// Message boxes shown through the shell's prompter since the last `clear`.
struct promptlog {
    std::vector<messageboxrequest> requests;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
promptlog& prompts();
void installtestprompter();

// Driving the real widgets. Each returns false (and records the failure) when it could not act, so
// the calling test stops at once: QVERIFY(clickitem(...)).
[[nodiscard]] bool clickitem(u_svc_tv* tree, int handle, Qt::MouseButton button = Qt::LeftButton);
/// A user's double-click: press, release, double-click, release (QTest's own sends only the last two).
void doubleclick(QWidget* widget, QPoint at);
void keyontree(u_svc_tv* tree, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
[[nodiscard]] bool clicktab(u_sheets* sheets, int index, Qt::MouseButton button = Qt::LeftButton);
[[nodiscard]] bool clicktabclosebutton(u_sheets* sheets, int index);
/// A user's drag of tab `from` onto tab `to` (1-based): press, moves in small steps, release.
[[nodiscard]] bool dragtab(u_sheets* sheets, int from, int to);
[[nodiscard]] bool clickbutton(u_dwtoolbar* toolbar, const QString& id);
[[nodiscard]] bool pressarrow(u_dwtoolbar* toolbar, const QString& id);
/// The popup menu a menu service has open; nullptr when none.
QMenu* openmenu();
/// The captions of the open menu's entries.
QStringList menutexts(QMenu* menu);
/// Chooses entry `index` (0-based) of the open menu the way a click does.
[[nodiscard]] bool choosemenuentry(QMenu* menu, int index);

/// Per-test set-up: any Qt warning fails the test, except the offscreen platform's own notices that
/// it cannot raise windows or grab the keyboard.
void testinit();

/// Base of the shell's test suites: `testinit` before each test; after it `cleanupwindows`, the
/// module classes the test registered are forgotten, and then a check that nothing was left
/// grabbing the mouse or keyboard, open as a popup or modal, or set as override cursor.
class shelltestcase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

private:
    QStringList m_classnames; // registered before the test began
};

/// Deletes every window, popup and pending deferred deletion left by a test.
void cleanupwindows();
/// Empty when nothing is left grabbing the mouse or keyboard, no popup or modal is open and no
/// override cursor is set; otherwise what is left.
QString leftovers();

} // namespace zemexp::test

/// Test main: offscreen by default, the recording prompter and the test modules installed.
#define ZEMEXP_TEST_MAIN(TestObject)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        QApplication app(argc, argv);                                                                                  \
        zemexp::test::installtestprompter();                                                                           \
        zemexp::test::registertestmodules();                                                                           \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#pragma once

#include <zemexp/zemexp_export.h>

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QWidget;

namespace zemexp {

class n_explorer;
class u_dwtoolbar;

/// The controller's `QAction`s: Back, Forward, Up, Folders, Close Module, Close All Modules and the
/// window's other shortcuts, built from one table. A host puts them into its own menus and tool
/// bars; their shortcuts work anywhere in the explorer window, and their enabled and checked states
/// follow the toolbar buttons. The mouse's back and forward buttons trigger Back and Forward.
class ZEMEXP_EXPORT exploreractions : public QObject {
    Q_OBJECT
public:
    /// The menu a command belongs to in a host's menu bar (see `explorerwindow::of_createmenus`).
    enum class menu { none, file, view, go };

    /// How a command's action is enabled.
    enum class enabling {
        button, ///< as the toolbar button of the same id (enabled, checked), while the toolbar has one
        module, ///< while a module is open
        closable, ///< as Close Module: while `n_explorer::of_iscloseenabled()`, with or without a toolbar
        always  ///< always; the command itself copes with nothing to do
    };

    /// One row of the key table from which the actions, the window shortcuts and the toolbar's
    /// tooltip hints are all built.
    struct command {
        QString name;             ///< the action's object name: one of the names below
        const char* text;         ///< menu text, translated in this class's context
        const char* tip;          ///< tooltip before the shortcut: "Back" in "Back (Alt+Left)"
        QString buttonid;         ///< the toolbar button the command mirrors; "" for none
        const char* image;        ///< image name of the icon; nullptr for none
        QList<QKeySequence> keys; ///< window shortcuts; the first is the one shown
        menu inmenu;
        enabling enabled;
        bool checkable;
        void (*run)(n_explorer& explorer, bool checked); ///< what triggering the action does
        bool newgroup = false;                           ///< a separator before it in its menu
    };

    static inline const QString back = QStringLiteral("back");
    static inline const QString forward = QStringLiteral("forward");
    static inline const QString up = QStringLiteral("up");
    static inline const QString folders = QStringLiteral("folders");
    static inline const QString closemodule = QStringLiteral("closemodule");
    static inline const QString closeallmodules = QStringLiteral("closeallmodules");
    static inline const QString reopenclosed = QStringLiteral("reopenclosed");
    static inline const QString nexttab = QStringLiteral("nexttab");
    static inline const QString previoustab = QStringLiteral("previoustab");
    static inline const QString quickopen = QStringLiteral("quickopen");
    static inline const QString focusnext = QStringLiteral("focusnext");
    static inline const QString focusprevious = QStringLiteral("focusprevious");

    /// One action per row of `of_commands()`, owned by this object; triggering one drives `explorer`.
    explicit exploreractions(n_explorer* explorer);
    ~exploreractions() override;

    /// The key table, in menu order.
    [[nodiscard]] static const std::vector<command>& of_commands();

    /// The action of a command name; nullptr for an unknown name.
    [[nodiscard]] QAction* of_action(const QString& as_name) const;
    /// Every action, in table order.
    [[nodiscard]] QList<QAction*> of_actions() const;
    /// The actions that belong to `menu`, in table order, with separators between groups.
    [[nodiscard]] QList<QAction*> of_menuactions(menu am_menu) const;

    /// Makes the shortcuts work anywhere in `anchor`'s window (a pane that stays visible).
    void of_setanchor(QWidget* anchor);
    /// Mirrors the buttons of `toolbar` and shows the shortcuts in its tooltips.
    void of_settoolbar(u_dwtoolbar* toolbar);
    /// Switches every shortcut (keys and mouse buttons) and the tooltip hints on or off; the
    /// actions themselves keep working from menus.
    void of_setshortcutsenabled(bool ab_enabled);
    /// Re-reads the states that follow the controller rather than a button (an open module).
    void of_refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncbutton(const QString& as_buttonid);
    void applyhints();
    void applyshortcuts(size_t row);

    QPointer<n_explorer> m_explorer;
    QPointer<QWidget> m_anchor;
    QPointer<u_dwtoolbar> m_toolbar;
    std::vector<QAction*> m_actions;    // children of this object, in table order
    std::vector<QAction*> m_separators; // per row: the separator before it in a menu, or nullptr
    bool m_enabled = true;
    bool m_filtering = false;
};

} // namespace zemexp

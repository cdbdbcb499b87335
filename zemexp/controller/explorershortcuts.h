#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QShortcut;
class QWidget;

namespace zemexp {

class n_explorer;

/// The explorer window's keyboard and mouse conventions. Every shortcut calls the controller
/// routine that the matching button or pane uses, so the same questions and vetoes apply.
class explorershortcuts : public QObject {
    Q_OBJECT
public:
    /// Shortcuts live on `anchor` (a pane that stays visible) and work anywhere in its window.
    explorershortcuts(n_explorer* explorer, QWidget* anchor);
    ~explorershortcuts() override;

    void of_setenabled(bool on);

    /// The shortcut text shown in a toolbar button's tooltip, by button id ("" for none).
    static QString of_hint(const QString& as_buttonid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add(const QKeySequence& keys, void (explorershortcuts::*action)());
    void back();
    void forward();
    void up();
    void closemodule();
    void nexttab();
    void previoustab();
    void focusnext();
    void focusprevious();
    void steptab(int step);

    QPointer<n_explorer> m_explorer;
    QPointer<QWidget> m_anchor;
    std::vector<QPointer<QShortcut>> m_shortcuts;
    bool m_enabled = true;
};

} // namespace zemexp

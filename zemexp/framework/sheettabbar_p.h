#pragma once

#include <zemexp/zemexp_export.h>

#include <QTabBar>

namespace zemexp {

class u_sheets;

/// The tab strip's bar: every change of tab the user asks for (click, keys, wheel) goes through the
/// strip's `of_selecttab`, which asks before it happens. Tabs may be dragged to a new place; close
/// buttons, the modified mark and the focus indicator are drawn from the bar's palette.
class ZEMEXP_EXPORT sheettabbar : public QTabBar {
    Q_OBJECT
public:
    explicit sheettabbar(u_sheets* owner);

    /// Every tab gets a close button (true) or none.
    void setclosebuttons(bool on);
    [[nodiscard]] bool closebuttons() const { return m_closebuttons; }
    /// The close button of tab `index0` (0-based); nullptr when it has none.
    [[nodiscard]] QWidget* closebutton(int index0) const;
    /// Marks tab `index0` as modified (a dot on the tab, beside its icon; its text stays as it is).
    void setmodified(int index0, bool on);
    [[nodiscard]] bool ismodified(int index0) const;
    /// Where the modified mark of tab `index0` is drawn; empty while the tab shows none.
    [[nodiscard]] QRect modifiedmarkrect(int index0) const;
    /// Shows the marks of the modified tabs, or takes them all away, as the owner's
    /// `showmodified()` says.
    void updatemarks();
    /// Sets the line `key` of tab `index0`'s tooltip ("" takes it away). The tooltip shows every
    /// line the tab has, in the order they were first set, so each state of a tab (modified, a note
    /// of its owner's) keeps its line whatever happens to the others.
    void setnote(int index0, const QString& key, const QString& text);
    [[nodiscard]] QString note(int index0, const QString& key) const;

Q_SIGNALS:
    /// The close button of tab `index0` was clicked.
    void closerequested(int index0);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void tabInserted(int index0) override;
    void tabLayoutChange() override;

private:
    int nextenabled(int from, int step) const;
    [[nodiscard]] ButtonPosition closeside() const;
    /// The side of the tab opposite its close button: where the modified mark goes.
    [[nodiscard]] ButtonPosition markside() const;
    void updatemark(int index0);
    void addclosebutton(int index0);
    /// Each close button named after its tab, so a reader tells them apart.
    void nameclosebuttons();
    /// The context menu of the current tab, below it (the Menu key, Shift+F10).
    void keyboardcontextmenu();
    u_sheets* m_owner;
    bool m_closebuttons = false;
};

} // namespace zemexp

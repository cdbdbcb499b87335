#pragma once

#include <QList>
#include <QString>

class QMenu;
class QWidget;
class mainwindow;
namespace zemexp {
class u_explorer;
}

/// A scripted walk through the shell's behaviours on the real widgets, one picture per step:
/// 01-start, 02-folder, 03-edit-mode, 04-placeholder, 05-back-menu, 06-too-many, 07-dark-palette,
/// 08-right-to-left, 09-800x600, 10-go-menu, 11-restarted, 12-quick-open, 14-table-changed,
/// 13-german, 15-home-800x600 and 16-back-menu-point (.png).
/// Each step checks that the window shows what its picture claims. No message box waits for
/// anybody: the tour answers them all itself.
class demotour {
public:
    demotour(mainwindow& window, QString directory);

    /// Shows the window, walks every step and closes the window. 0 when every step did what it
    /// shows and all pictures were written; 1 otherwise (the reason is on stderr).
    int run();

private:
    bool start();
    bool folder();
    bool editmode();
    bool placeholder();
    bool backmenu();
    bool toomany();
    bool darkpalette();
    bool righttoleft();
    bool smallwindow();
    bool gomenu();
    bool restarted();
    bool quickopen();
    bool tablechanged();
    bool german();
    bool smallhome();
    bool historypoint();
    bool finish();

    bool fail(const QString& why);
    /// Presses the Back button's arrow; the menu it opened, or nullptr (and the reason reported).
    QMenu* openbackmenu();
    /// Pictures `window` (the tour's own when null) with `popups` over it.
    bool write(const QString& name, const QList<QWidget*>& popups = {}, QWidget* window = nullptr);
    /// Clicks the tree item whose label is `label` (an edit marker may follow it).
    bool click(const QString& label);
    [[nodiscard]] int handle(const QString& label) const;
    [[nodiscard]] QString selectedlabel() const;
    [[nodiscard]] zemexp::u_explorer* current() const;

    mainwindow& m_window;
    QString m_directory;
    QString m_step;
    QString m_unexpected; // a message box no step asked for
};

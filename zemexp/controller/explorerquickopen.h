#pragma once

#include <zemexp/zemexp_export.h>

#include <zemexp/framework/quickopenpopup.h>

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QShortcut;
class QWidget;

namespace zemexp {

class n_explorer;

/// The explorer's quick-open palette (Ctrl+K): finds a tree item by typing part of its label or
/// path and selects it the way a click does, so the module in front may refuse. The palette is
/// created on first use over the tab strip; recently used items (the Back list) come first.
class ZEMEXP_EXPORT explorerquickopen : public QObject {
    Q_OBJECT
public:
    /// The palette opens over `anchor` (the tab strip); its shortcut works anywhere in that window.
    explorerquickopen(n_explorer* explorer, QWidget* anchor);
    ~explorerquickopen() override;

    /// Switches the Ctrl+K shortcut on or off (`of_open` still works).
    void of_setenabled(bool ab_enabled);
    [[nodiscard]] bool of_isenabled() const { return m_enabled; }
    /// Opens the palette, or takes the focus back to it when it is open. 1, or −1 when it cannot open
    /// now (no tab strip, or a modal dialog is open).
    int of_open();
    /// The palette; nullptr before its first opening.
    [[nodiscard]] quickopenpopup* of_popup() const { return m_popup; }
    /// The keys that open the palette.
    [[nodiscard]] static QKeySequence of_keys() { return QKeySequence(Qt::CTRL | Qt::Key_K); }

private:
    void chosen();

    QPointer<n_explorer> m_explorer;
    QPointer<QWidget> m_anchor;
    QPointer<QShortcut> m_shortcut;
    QPointer<quickopenpopup> m_popup;
    bool m_enabled = true;
};

} // namespace zemexp

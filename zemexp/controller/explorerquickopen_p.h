#pragma once

#include <zemexp/zemexp_export.h>

#include <zemexp/quickopen/quickopenpopup_p.h>

#include <QObject>
#include <QPointer>

class QWidget;

namespace zemexp {

class n_explorer;

/// The explorer's quick-open palette (the controller's `quickopen` action, Ctrl+K): finds a tree
/// item by typing part of its label or path and selects it the way a click does, so the module in
/// front may refuse. The palette is created on first use over the tab strip; recently used items
/// (the Back list) come first.
class ZEMEXP_EXPORT explorerquickopen : public QObject {
    Q_OBJECT
public:
    /// The palette opens over `anchor` (the tab strip).
    explorerquickopen(n_explorer* explorer, QWidget* anchor);
    ~explorerquickopen() override;

    /// Opens the palette, or takes the focus back to it when it is open. 1, or −1 when it cannot open
    /// now (no tab strip, or a modal dialog is open).
    int of_open();
    /// The palette; nullptr before its first opening.
    [[nodiscard]] quickopenpopup* of_popup() const { return m_popup; }

private:
    void chosen();

    QPointer<n_explorer> m_explorer;
    QPointer<QWidget> m_anchor;
    QPointer<quickopenpopup> m_popup;
};

} // namespace zemexp

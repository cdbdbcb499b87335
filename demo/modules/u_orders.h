#pragma once

#include <zemexp/modules/u_explorer.h>

#include <QStringList>

#include <vector>

class QPushButton;
class QTableWidget;

/// An editable order table. The first edit puts the module in edit mode; while edits are unsaved
/// it cannot simply be closed, and closing it asks whether to save them.
class u_orders : public zemexp::u_explorer {
    Q_OBJECT
public:
    explicit u_orders(QWidget* parent = nullptr);

    bool ke_canclose() override;
    int ke_explorer_closequery() override;
    QString ke_getstatustext() override;
    /// Unsaved edits go into the state, so a restart or a reopen loses nothing typed.
    void ke_savestate(QVariantMap& state) override;
    void ke_restorestate(const QVariantMap& state) override;

    /// Keeps the edits as the saved state.
    void of_save();
    /// Puts the table back to the saved state.
    void of_discard();
    [[nodiscard]] bool of_isdirty() const { return of_ismodified(); }
    [[nodiscard]] QTableWidget* of_table() const { return m_table; }

private:
    void fill();
    void setdirty(bool on);

    QTableWidget* m_table;
    QPushButton* m_save;
    QPushButton* m_discard;
    std::vector<QStringList> m_saved; // one entry per row, one text per column
};

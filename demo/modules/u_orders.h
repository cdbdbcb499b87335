#pragma once

#include <zemexp/modules/u_explorer.h>

#include <QStringList>

#include <vector>

class QLabel;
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
    /// Opens the order in table row `row` (0-based) below the table and adds it to the history, so
    /// that Back and Forward return to it. A row out of range closes the open order.
    void of_openorder(int row);
    /// The order number shown below the table; "" when none is open.
    [[nodiscard]] QString of_openedorder() const { return m_opened; }
    [[nodiscard]] bool of_isdirty() const { return of_ismodified(); }
    [[nodiscard]] QTableWidget* of_table() const { return m_table; }

private:
    void fill();
    void setdirty(bool on);
    void showorder(int row);
    [[nodiscard]] int rowoforder(const QString& number) const;

    QTableWidget* m_table;
    QPushButton* m_save;
    QPushButton* m_discard;
    QPushButton* m_open;
    QLabel* m_detail;
    QString m_opened; // the order number shown in m_detail
    std::vector<QStringList> m_saved; // one entry per row, one text per column
};

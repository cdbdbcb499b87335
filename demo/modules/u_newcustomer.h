#pragma once

#include <zemexp/modules/u_explorer.h>

class QLabel;
class QLineEdit;
class QPushButton;

/// A form for a new customer. While it holds unsaved input it keeps the tree selection where it
/// is and says why; closing it asks before the input is thrown away.
class u_newcustomer : public zemexp::u_explorer {
    Q_OBJECT
public:
    explicit u_newcustomer(QWidget* parent = nullptr);

    int ke_explorer_selectionchanging() override;
    bool ke_canclose() override;
    int ke_explorer_closequery() override;
    QString ke_getstatustext() override;

    /// True while any field holds text.
    [[nodiscard]] bool of_hasinput() const;
    [[nodiscard]] QLineEdit* of_name() const { return m_name; }

private:
    void save();
    void clear();

    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_city;
    QPushButton* m_save;
    QLabel* m_saved;
    bool m_warned = false;
};

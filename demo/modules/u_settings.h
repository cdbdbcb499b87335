#pragma once

#include <zemexp/modules/u_explorer.h>

class QLabel;

/// The application's settings. Single-instance: every tree node naming this class selects the one
/// open module, which shows the node it was reached from.
class u_settings : public zemexp::u_explorer {
    Q_OBJECT
public:
    explicit u_settings(QWidget* parent = nullptr);

    void ke_explorer_activate() override;

    [[nodiscard]] QString of_openedfrom() const { return m_node; }

private:
    QLabel* m_from;
    QString m_node;
};

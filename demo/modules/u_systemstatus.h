#pragma once

#include <zemexp/modules/u_explorer.h>

/// The state of the application's services; it sets the status bar up itself, three panels wide.
class u_systemstatus : public zemexp::u_explorer {
    Q_OBJECT
public:
    explicit u_systemstatus(QWidget* parent = nullptr);

    bool ke_overridestatusbar(zemexp::u_statusbar* auo_statusbar) override;

private:
    int m_services = 0;
    int m_running = 0;
};

#pragma once

#include <zemexp/framework/u_sheets.h>
#include <zemexp/panes/explorerpane.h>

namespace zemexp {

/// The row of tabs the modules live in: at most 20 tabs, no border, close buttons on the tabs.
/// Tab changes, the menu command, the tab limit and close requests go to the controller.
/// Unbound it changes tabs freely and refuses every close from the strip.
class ZEMEXP_EXPORT u_sheets_explorer : public u_sheets, public explorerpane {
    Q_OBJECT
public:
    explicit u_sheets_explorer(QWidget* parent = nullptr);
    ~u_sheets_explorer() override;

    int ke_selectionchanging(int oldindex, int newindex) override;
    void ke_menuclicked() override;
    void ke_maxtabsreached() override;
    bool ke_canclosetab(int ai_index) override;
};

} // namespace zemexp

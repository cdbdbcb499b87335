#pragma once

#include <zemexp/framework/u_dwtoolbar.h>
#include <zemexp/panes/explorerpane.h>

namespace zemexp {

/// The explorer's toolbar: Back, Forward, Up, Folders and Close Module from the button table
/// `toolbar_explorer`. Clicks and drop-down presses go to the controller.
class ZEMEXP_EXPORT u_dwtb_explorer : public u_dwtoolbar, public explorerpane {
    Q_OBJECT
public:
    explicit u_dwtb_explorer(QWidget* parent = nullptr);
    ~u_dwtb_explorer() override;

    /// Removes Close Module ("7") and Folders ("5"), each with the divider right before it, when
    /// they are switched off; then builds the buttons.
    void of_settoolbarbuttons(n_svc_ds& ads) override;
    void ke_buttonclicked(const QString& buttonid, const QString& buttontext, const QString& buttondata) override;
    void ke_dropdown(const QString& buttonid, const QString& buttontext, const QString& buttondata, int popx,
                     int popy) override;
    void ke_dropdowncoordinate(int buttonindex, int popx, int popy) override;
};

} // namespace zemexp

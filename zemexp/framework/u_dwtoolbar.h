#pragma once

#include <zemexp/framework/str_dwtoolbarbutton.h>
#include <zemexp/zemexp_export.h>

#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <memory>
#include <vector>

namespace zemexp {

class n_svc_ds;

/// The framework's table-driven toolbar: one button per row of the button table named by
/// `toolbardataobject` (columns id, text, tooltip, image, divider, disabled, dropdown, sort_order).
/// The buttons are built when the toolbar is first shown or used, so descendants can change the
/// settings in their constructors.
class ZEMEXP_EXPORT u_dwtoolbar : public QWidget {
    Q_OBJECT
public:
    explicit u_dwtoolbar(QWidget* parent = nullptr);
    ~u_dwtoolbar() override;

    [[nodiscard]] QString toolbardataobject() const;
    void settoolbardataobject(const QString& as_name);
    [[nodiscard]] bool showfolderbutton() const;
    void setshowfolderbutton(bool on);
    [[nodiscard]] bool showclosebutton() const;
    void setshowclosebutton(bool on);
    [[nodiscard]] bool mdiparent() const;
    void setmdiparent(bool on);

    /// Builds the buttons from the rows of `ads`, in row order. Descendants may remove rows first.
    virtual void of_settoolbarbuttons(n_svc_ds& ads);
    /// Enables or disables a button. 1, or −1 for an unknown id.
    int of_buttonenable(const QString& as_id, bool ab_enable);
    /// Shows a button pressed (true) or released; the button becomes a check button. 1 or −1.
    int of_buttoncheck(const QString& as_id, bool ab_check);
    [[nodiscard]] bool of_isbuttonchecked(const QString& as_id);
    [[nodiscard]] bool of_isbuttonenabled(const QString& as_id);
    /// The screen position where the button's drop-down menu is to appear. 1 or −1.
    int of_getmenudropdowncoordinates(const QString& as_id, int& ai_x, int& ai_y);
    /// A keyboard shortcut shown with the button's tooltip, e.g. "Back (Alt+Left)"; "" for none.
    void of_setshortcuthint(const QString& as_id, const QString& as_hint);

    /// The button of an id; nullptr for an unknown id or a divider.
    [[nodiscard]] QToolButton* of_getbutton(const QString& as_id);
    /// The items as built (dividers included), in display order.
    [[nodiscard]] const std::vector<str_dwtoolbarbutton>& of_getbuttons();

    /// A button was clicked.
    virtual void ke_buttonclicked(const QString& buttonid, const QString& buttontext, const QString& buttondata);
    /// A drop-down arrow was pressed; (popx, popy) is where the menu is to appear.
    virtual void ke_dropdown(const QString& buttonid, const QString& buttontext, const QString& buttondata, int popx,
                             int popy);
    /// A drop-down arrow was pressed on button `buttonindex` (1-based in `istr_buttons`); the base
    /// raises `ke_dropdown` with the proposed position.
    virtual void ke_dropdowncoordinate(int buttonindex, int popx, int popy);

Q_SIGNALS:
    /// A button was enabled, disabled, checked or unchecked, or built anew.
    void buttonstatechanged(const QString& id);

protected:
    bool event(QEvent* event) override;

    QPointer<QToolBar> dw_1; ///< the control that draws the buttons
    std::vector<str_dwtoolbarbutton> istr_buttons;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

#pragma once

#include <zemexp/framework/u_sheets.h>
#include <zemexp/panes/explorerpane.h>

#include <memory>

namespace zemexp {

class u_explorer;

/// The row of tabs the modules live in: at most 20 tabs, no border, close buttons on the tabs.
/// Tab changes, the menu command, the tab limit and close requests go to the controller.
/// Unbound it changes tabs freely and refuses every close from the strip.
class ZEMEXP_EXPORT u_sheets_explorer : public u_sheets, public explorerpane {
    Q_OBJECT
    Q_PROPERTY(bool closethroughexplorer MEMBER closethroughexplorer)
    Q_PROPERTY(bool tabcontextmenu MEMBER tabcontextmenu)
public:
    explicit u_sheets_explorer(QWidget* parent = nullptr);
    ~u_sheets_explorer() override;

    int ke_selectionchanging(int oldindex, int newindex) override;
    void ke_menuclicked() override;
    void ke_maxtabsreached() override;
    bool ke_canclosetab(int ai_index) override;
    void ke_tabclosed(u_base_container* auo) override;
    void ke_tabvanished() override;

    /// The class the strip opens for a node whose class is missing or whose factory failed.
    static inline const QString placeholderclass = QStringLiteral("u_explorer_invalid");

    /// True (the default): a tab's close button and a middle click close its module through the
    /// controller's close protocol, which asks the module; false: the strip closes the tab itself
    /// after `ke_canclosetab`.
    bool closethroughexplorer = true;
    /// True (the default): a right click on a tab offers "Close", "Close Others", "Close All Modules".
    bool tabcontextmenu = true;

    void of_closerequested(int ai_index) override;
    void of_tabcontextmenu(int ai_index, const QPoint& globalpos) override;

    /// The tab menu's entries, raised by the menu service with the tab number as text.
    Q_INVOKABLE void ke_tabmenuclose(const QString& as_index);
    Q_INVOKABLE void ke_tabmenucloseothers(const QString& as_index);

protected:
    /// A factory that makes nothing or no module opens the placeholder, as a missing class does.
    u_base_container* createcontainer(const QString& as_classname) override;

private:
    [[nodiscard]] u_explorer* knownmodule(int ai_index) const;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

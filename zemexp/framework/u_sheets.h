#pragma once

#include <zemexp/zemexp_export.h>

#include <QMenu>
#include <QTabWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace zemexp {

class n_imagelist;
class sheettabbar;
class u_base_container;

/// The framework's tab strip. It creates containers by class name in new tabs, numbers its tabs from
/// 1 left to right (closing a tab renumbers the ones after it), and asks `ke_selectionchanging` before
/// the selected tab changes, whatever asked for the change, unless its events are suspended.
class ZEMEXP_EXPORT u_sheets : public QTabWidget {
    Q_OBJECT
    // Settings a host or an inspector reads and writes by name.
    Q_PROPERTY(int maxtabs READ maxtabs WRITE setmaxtabs)
    Q_PROPERTY(bool showborder READ showborder WRITE setshowborder)
    Q_PROPERTY(bool allowclosetab READ allowclosetab WRITE setallowclosetab)
    Q_PROPERTY(bool showmenubutton READ showmenubutton WRITE setshowmenubutton)
public:
    explicit u_sheets(QWidget* parent = nullptr);
    ~u_sheets() override;

    [[nodiscard]] int maxtabs() const;
    /// The most tabs the strip holds; `of_opentab` beyond it raises `ke_maxtabsreached`.
    void setmaxtabs(int n);
    [[nodiscard]] bool showborder() const;
    void setshowborder(bool on);
    [[nodiscard]] bool allowclosetab() const;
    /// Tabs show close buttons; a click asks `ke_canclosetab` first.
    void setallowclosetab(bool on);
    [[nodiscard]] bool showmenubutton() const;
    /// The menu command's button shows in the strip's corner (on by default). Hidden, the command
    /// stays with `of_menubutton()` for a host that offers it elsewhere.
    void setshowmenubutton(bool on);
    [[nodiscard]] bool allowtabreorder() const;
    /// The user may drag tabs to a new place (on by default). Tab numbers follow the new order.
    void setallowtabreorder(bool on);
    [[nodiscard]] bool showmodified() const;
    /// Modified tabs carry a mark (on by default); their texts never change.
    void setshowmodified(bool on);
    /// Marks the tab that shows `auo` as modified or not; its accessible description says so.
    void of_settabmodified(const u_base_container* auo, bool ab_modified);
    [[nodiscard]] bool of_istabmodified(int ai_index) const;

    /// Creates a container of class `as_classname` in a new last tab (not selected) and raises its
    /// `ke_postopen`. nullptr when the class is unknown or the strip holds `maxtabs` tabs already.
    /// A container whose constructor or `ke_postopen` throws, or that deletes or closes itself in
    /// `ke_postopen`, is not opened (nullptr; the exception is reported).
    u_base_container* of_opentab(const QString& as_tabtext, const QString& as_classname, int al_pictureindex);
    /// The same, running `beforepostopen` on the new container right after its tab was added and
    /// before its `ke_postopen`: an owner records the container there, so that the container's own
    /// code already finds it recorded.
    u_base_container* of_opentab(const QString& as_tabtext, const QString& as_classname, int al_pictureindex,
                                 const std::function<void(u_base_container*)>& beforepostopen);
    /// Closes tab `ai_index` and ends its container. 1, or −1 for no such tab.
    int of_closetab(int ai_index);
    int of_closetab(int ai_index, bool ab_flag);
    /// Closes every tab without raising any event. Returns 1.
    int of_closealltabs();
    /// Selects a tab, asking `ke_selectionchanging` first unless events are suspended. 1 when that tab
    /// is selected now, −1 when there is no such tab or the change was refused.
    int of_selecttab(int ai_index);
    int of_selecttab(const u_base_container* auo);
    /// Number of the selected tab; 0 when there is none.
    /// Selects the tab `ai_step` places after (negative: before) the selected one, wrapping round,
    /// through `of_selecttab` (so it asks first). Nothing while locked or with fewer than two tabs.
    int of_steptab(int ai_step);
    [[nodiscard]] int of_getselectedindex() const;
    [[nodiscard]] int of_gettabcount() const;
    /// The container shown in a tab; nullptr for no such tab.
    [[nodiscard]] u_base_container* of_getobject(int ai_index) const;
    /// The number of the tab that shows `auo`; 0 when none does.
    [[nodiscard]] int of_getindex(const u_base_container* auo) const;
    void of_suspenddraw(bool ab_suspend);
    [[nodiscard]] bool of_isdrawsuspended() const;
    void of_suspendevents(bool ab_suspend);
    [[nodiscard]] bool of_areeventssuspended() const;
    /// Locks the strip against the user (true) or unlocks it.
    void of_locktab(bool ab_lock);
    [[nodiscard]] bool of_islocked() const;
    /// Changes the text of tab `ai_index`. 1, or −1 for no such tab.
    int of_settabtext(int ai_index, const QString& as_text);
    [[nodiscard]] QString of_gettabtext(int ai_index) const;
    /// Changes the host's own line of tab `ai_index`'s tooltip ("" removes it). 1, or −1 for no such
    /// tab. The tooltip also shows a line for each state the tab has (Modified, a note of the
    /// shell's), each kept whatever happens to the others.
    int of_settabtooltip(int ai_index, const QString& as_text);
    /// Sets the tooltip line named `as_key` of tab `ai_index` ("" removes it): one per state its
    /// owner shows on the tab. 1, or −1 for no such tab.
    int of_settabnote(int ai_index, const QString& as_key, const QString& as_text);
    /// The tooltip as the tab shows it: all its lines, in the order they were first set.
    [[nodiscard]] QString of_gettabtooltip(int ai_index) const;
    /// The widget that takes the keyboard focus for the strip (its bar); nullptr while there is no
    /// tab or the strip is locked.
    [[nodiscard]] QWidget* of_focuswidget() const;
    /// Tab pictures come from the image list of that name. 1, or −1 for an unknown list.
    int of_setimagelist(const QString& as_imagelistname);
    [[nodiscard]] n_imagelist* imagelist() const;
    /// The strip's menu command (the button in its corner).
    [[nodiscard]] QToolButton* of_menubutton() const;
    /// The corner button whose menu lists every open tab; choosing one selects it (asking first).
    [[nodiscard]] QToolButton* of_tablistbutton() const;
    /// The tab list's menu, filled when the button is clicked; nullptr before.
    [[nodiscard]] QMenu* of_tablistmenu() const;
    /// The tab bar itself.
    [[nodiscard]] sheettabbar* of_tabbar() const;

    /// Before the selected tab changes from `oldindex` to `newindex`: −1 keeps the old tab.
    virtual int ke_selectionchanging(int oldindex, int newindex);
    /// The user clicked the strip's menu command.
    virtual void ke_menuclicked();
    /// A tab beyond `maxtabs` was asked for.
    virtual void ke_maxtabsreached();
    /// Before the strip closes a tab at the user's request: false keeps it.
    virtual bool ke_canclosetab(int ai_index);
    /// A tab was closed; its container is already detached and will be deleted. Base: nothing.
    virtual void ke_tabclosed(u_base_container* auo);
    /// A container was deleted by somebody else than the strip (its own code, the host); its tab is
    /// gone already. Base: nothing.
    virtual void ke_tabvanished();
    /// A middle click on a tab: the same as its close button, when tabs may be closed.
    virtual void of_middleclicked(int ai_index);
    /// The user asked to close tab `ai_index` from the strip (close button, middle click). The base
    /// asks `ke_canclosetab` and closes the tab.
    virtual void of_closerequested(int ai_index);
    /// The user asked for the context menu of tab `ai_index` at a screen position. Base: nothing.
    virtual void of_tabcontextmenu(int ai_index, const QPoint& globalpos);

protected:
    /// Makes the container of a new tab, owned by the strip. Base: the registered class's factory.
    virtual u_base_container* createcontainer(const QString& as_classname);
    void keyPressEvent(QKeyEvent* event) override;
    void tabRemoved(int index) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

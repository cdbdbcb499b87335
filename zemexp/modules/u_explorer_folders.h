#pragma once

#include <zemexp/modules/u_explorer.h>

#include <memory>

namespace zemexp {

class u_svc_lv;
class u_svc_st;
class u_svc_tv;

/// The built-in module for nodes that group other nodes: the selected node's children as large
/// icons. Double-click or Enter selects a child in the tree, Backspace goes up one level.
/// Single-instance: one folder module serves every folder node. The icons are read from the tree
/// as they are drawn, so they follow it: a child's new label shows at once, and after a refresh of
/// the module table the folder in front lists its node's children as they are now.

class ZEMEXP_EXPORT u_explorer_folders : public u_explorer {
    Q_OBJECT
public:
    explicit u_explorer_folders(QWidget* parent = nullptr);
    ~u_explorer_folders() override;

    void ke_postopen() override;
    void ke_explorer_activate() override;
    bool ke_canclose() override;
    QString ke_getstatustext() override;

    /// The list's events, raised by `lv_1`.
    long lv_itemactivate(int index);
    long lv_key(int key, quint32 keyflags);

    u_svc_st* st_label;
    u_svc_lv* lv_1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Lists the children of the tree's current item.
    void relist();
    /// Follows the changes of `tree` and of the controller's module table.
    void watch(u_svc_tv* tree);
    void modulesrefreshed();
    /// The "No Items" notice: on top of an empty list, hidden while the list has items.
    void shownotice();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

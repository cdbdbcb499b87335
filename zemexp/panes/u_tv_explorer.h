#pragma once

#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/panes/explorerpane.h>

namespace zemexp {

/// The navigation tree: the framework tree with hot tracking, forwarding every change of its
/// selection, before and after, to the controller it is bound to. Unbound it is a plain tree.
class ZEMEXP_EXPORT u_tv_explorer : public u_svc_tv, public explorerpane {
    Q_OBJECT
public:
    explicit u_tv_explorer(QWidget* parent = nullptr);
    ~u_tv_explorer() override;

    int selectionchanging(int oldhandle, int newhandle) override;
    int selectionchanged(int oldhandle, int newhandle) override;
};

} // namespace zemexp

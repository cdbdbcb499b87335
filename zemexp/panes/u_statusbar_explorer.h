#pragma once

#include <zemexp/framework/u_statusbar.h>
#include <zemexp/panes/explorerpane.h>

namespace zemexp {

/// The status bar, with a size grip and its last panel anchored to the right.
class ZEMEXP_EXPORT u_statusbar_explorer : public u_statusbar, public explorerpane {
    Q_OBJECT
public:
    explicit u_statusbar_explorer(QWidget* parent = nullptr);
    ~u_statusbar_explorer() override;
};

} // namespace zemexp

#pragma once

#include <zemexp/framework/u_borderpanel_2.h>
#include <zemexp/panes/explorerpane.h>

namespace zemexp {

/// The title bar: the current module's title and image; its close glyph closes the current module.
class ZEMEXP_EXPORT u_border_explorer : public u_borderpanel_2, public explorerpane {
    Q_OBJECT
public:
    explicit u_border_explorer(QWidget* parent = nullptr);
    ~u_border_explorer() override;

    void ke_glyphclicked() override;
};

} // namespace zemexp

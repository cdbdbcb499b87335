#pragma once

#include <zemexp/framework/u_splitcontainer.h>
#include <zemexp/panes/explorerpane.h>

namespace zemexp {

/// The splitter between the tree (first part) and the module area (second part).
class ZEMEXP_EXPORT u_splitcontainer_explorer : public u_splitcontainer, public explorerpane {
    Q_OBJECT
public:
    explicit u_splitcontainer_explorer(QWidget* parent = nullptr);
    ~u_splitcontainer_explorer() override;
};

} // namespace zemexp

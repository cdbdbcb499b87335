#pragma once

#include <zemexp/modules/u_explorer.h>

namespace zemexp {

class u_icon;
class u_svc_st;

/// The placeholder opened for a tree node whose class is not known: "Module not found" and the
/// missing class name.
class ZEMEXP_EXPORT u_explorer_invalid : public u_explorer {
    Q_OBJECT
public:
    explicit u_explorer_invalid(QWidget* parent = nullptr);
    ~u_explorer_invalid() override;

    void ke_explorer_initialize() override;

    u_svc_st* st_classname;
    u_svc_st* st_2;
    u_svc_st* st_1;
    u_icon* uo_1;
};

} // namespace zemexp

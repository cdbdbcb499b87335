#pragma once

#include <zemexp/modules/u_explorer.h>

#include <memory>

class QGridLayout;

namespace zemexp {

class u_icon;
class u_svc_st;

/// The placeholder opened for a tree node whose class is not known: "Module not found" and the
/// missing class name. Laid out by a layout, so it follows the font, the direction and the size of
/// its tab; in a narrow tab the class name moves under its caption.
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

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyfonts();
    void applycolours();
    void applyalignment();
    /// Caption and class name on one line when they fit beside each other, else one under the other.
    void arrange();

    struct Private;
    std::unique_ptr<Private> d;
    bool m_stacked = false;
    bool m_arranged = false;
};

} // namespace zemexp

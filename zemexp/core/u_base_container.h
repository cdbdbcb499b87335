#pragma once

#include <zemexp/zemexp_export.h>

#include <QWidget>

namespace zemexp {

class u_sheets;

/// The framework's visual container: the base of everything a tab strip opens in a tab.
class ZEMEXP_EXPORT u_base_container : public QWidget {
    Q_OBJECT
public:
    explicit u_base_container(QWidget* parent = nullptr);
    ~u_base_container() override;

    /// Raised once, after the container has been opened in its tab.
    virtual void ke_postopen();

    /// True once the container's tab has been closed; it is deleted as soon as its own code has
    /// left the stack, and counts as gone from the moment of closing.
    [[nodiscard]] bool of_isclosed() const { return m_closed; }

private:
    friend class u_sheets;
    bool m_closed = false;
};

} // namespace zemexp

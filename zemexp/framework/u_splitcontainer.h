#pragma once

#include <zemexp/zemexp_export.h>

#include <QSplitter>

#include <memory>

namespace zemexp {

/// The framework's split container with two parts: the first (left) and the second (right).
class ZEMEXP_EXPORT u_splitcontainer : public QSplitter {
    Q_OBJECT
public:
    explicit u_splitcontainer(QWidget* parent = nullptr);
    ~u_splitcontainer() override;

    /// Which parts are shown: 0 both, 1 the first only, 2 the second only.
    [[nodiscard]] int showpart() const;
    /// Shows both parts (0), only the first (1) or only the second (2). 1, or −1 for another value.
    int of_showsplitpart(int ai_part);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

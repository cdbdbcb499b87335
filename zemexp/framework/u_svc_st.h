#pragma once

#include <zemexp/zemexp_export.h>

#include <QLabel>

#include <memory>

namespace zemexp {

/// The framework's static text. With `anchorleft` and `anchorright` it keeps its distance to both
/// side edges of its parent when the parent is resized.
class ZEMEXP_EXPORT u_svc_st : public QLabel {
    Q_OBJECT
public:
    explicit u_svc_st(QWidget* parent = nullptr);
    ~u_svc_st() override;

    bool anchorleft = false;
    bool anchorright = false;

    /// True places the text in front of its sibling controls, false behind them.
    void setbringtotop(bool on);
    [[nodiscard]] bool bringtotop() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

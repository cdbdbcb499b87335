#pragma once

#include <zemexp/zemexp_export.h>

#include <QLabel>

namespace zemexp {

/// A one-line plain-text label that never asks for the width of its whole text: where the text
/// does not fit, it ends in "…" and its tooltip shows the whole text. A long module title or status
/// text then cannot widen its pane, squeeze the tree or push the window past the screen.
class ZEMEXP_EXPORT elidedlabel : public QLabel {
    Q_OBJECT
public:
    explicit elidedlabel(QWidget* parent = nullptr);
    ~elidedlabel() override;

    /// Room for the ellipsis, at the label's usual height.
    [[nodiscard]] QSize minimumSizeHint() const override;
    /// Whether the text is shown cut short at the label's present width.
    [[nodiscard]] bool of_iselided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QRect textrect() const;
};

} // namespace zemexp

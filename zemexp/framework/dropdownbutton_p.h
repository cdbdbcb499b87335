#pragma once

#include <zemexp/zemexp_export.h>

#include <QToolButton>

namespace zemexp {

/// A tool button with a separate drop-down arrow that reports a press on the arrow instead of
/// showing a menu of its own (the owner builds the menu when asked). Alt+Down presses the arrow.
class ZEMEXP_EXPORT dropdownbutton : public QToolButton {
    Q_OBJECT
public:
    explicit dropdownbutton(QWidget* parent = nullptr);

    /// The arrow's rectangle, in the button's coordinates.
    [[nodiscard]] QRect of_arrowrect() const;

Q_SIGNALS:
    void arrowpressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zemexp

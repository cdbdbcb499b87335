#pragma once

#include <zemexp/zemexp_export.h>

#include <QProxyStyle>

class QToolButton;

namespace zemexp {

/// The application's style, except that the arrows of the buttons it is set on are drawn from the
/// button's palette at a size that follows its font: the base style's arrows are a few pixels in a
/// dimmed colour, and the tab strip's scroll arrows all but vanished on dark palettes. Enabled
/// arrows keep 4.5:1 against the button, disabled ones 3:1 (dimmer, still there).
class ZEMEXP_EXPORT arrowstyle : public QProxyStyle {
    Q_OBJECT
public:
    /// Draws `button`'s arrow this way from now on (one style shared by every such button).
    static void of_apply(QToolButton* button);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    arrowstyle();
};

} // namespace zemexp

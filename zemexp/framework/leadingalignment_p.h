#pragma once

#include <QLabel>

namespace zemexp {

/// Aligns a label's text with its leading edge in the label's own layout direction. A label left to
/// itself aligns plain text by the text's direction, so a Latin title sat at the far end of a
/// right-to-left header, away from its icon.
inline void of_alignleading(QLabel* label, Qt::Alignment vertical = Qt::AlignVCenter)
{
    if (label)
        label->setAlignment((label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | vertical);
}

} // namespace zemexp

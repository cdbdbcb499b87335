#pragma once

#include <zemexp/zemexp_export.h>

#include <QWidget>

namespace zemexp {

/// The mark of a modified tab: a dot in the palette's accent colour, in a place of its own on the
/// tab (the bar lays its text out beside it), about three quarters of a line of text across, so it
/// follows the font and the scale factor. Clicks pass through to the tab.
class ZEMEXP_EXPORT sheetmodifiedmark : public QWidget {
    Q_OBJECT
public:
    explicit sheetmodifiedmark(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace zemexp

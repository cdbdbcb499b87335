#pragma once

#include <zemexp/zemexp_export.h>

#include <QAbstractButton>
#include <QIcon>

namespace zemexp {

/// A tab's close button, drawn from the tab bar's palette (the style's own bitmap is dark on every
/// palette, so it vanished on dark ones).
class ZEMEXP_EXPORT sheetclosebutton : public QAbstractButton {
    Q_OBJECT
public:
    explicit sheetclosebutton(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QIcon m_glyph; // kept, so that its drawn picture is reused from one paint to the next
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QStatusBar>

#include <memory>

class QLabel;

namespace zemexp {

/// The framework's status bar: numbered text panels in one of a few layouts. Layout n has n
/// panels: panel 1 takes the free width, the others sit at the right.
class ZEMEXP_EXPORT u_statusbar : public QStatusBar {
    Q_OBJECT
public:
    explicit u_statusbar(QWidget* parent = nullptr);
    ~u_statusbar() override;

    [[nodiscard]] bool sizegrip() const { return isSizeGripEnabled(); }
    void setsizegrip(bool on) { setSizeGripEnabled(on); }
    [[nodiscard]] bool anchorlastpanel() const;
    /// The last panel keeps to the right edge however wide the bar is.
    void setanchorlastpanel(bool on);

    /// Switches to layout `ai_layout` (1 to 4). Texts of panels that remain are kept. 1, or −1.
    int of_setlayout(int ai_layout);
    [[nodiscard]] int of_getlayout() const;
    /// Shows the text in panel `ai_panel` (1-based). 1, or −1 for no such panel.
    int of_settext(int ai_panel, const QString& as_text);
    [[nodiscard]] QString of_gettext(int ai_panel) const;
    [[nodiscard]] QLabel* of_panel(int ai_panel) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

#pragma once

#include <zemexp/core/n_svc_base.h>

#include <QWidget>

#include <memory>

namespace zemexp {

/// A window's screen rectangle, in pixels.
struct rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// Window services: screen rectangles and mouse capture.
class ZEMEXP_EXPORT n_svc_win32 : public n_svc_base {
    Q_OBJECT
public:
    explicit n_svc_win32(QObject* parent = nullptr);
    ~n_svc_win32() override;

    /// Fills `r` with the widget's rectangle in screen coordinates. 1, or −1 for no widget.
    int getwindowrect(const QWidget* window, rect& r) const;
    /// Captures the mouse for `window`. 1, or −1 for no widget.
    int setcapture(QWidget* window);
    /// Releases a capture this service made (or, failing that, whatever widget holds the mouse).
    int releasecapture();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QLabel>

#include <memory>

namespace zemexp {

class n_imagelist;

/// The framework's icon control: shows one image of its image list ("imgcommon24" by default).
class ZEMEXP_EXPORT u_icon : public QLabel {
    Q_OBJECT
public:
    explicit u_icon(QWidget* parent = nullptr);
    ~u_icon() override;

    [[nodiscard]] QString imagename() const;
    void setimagename(const QString& as_imagename);
    [[nodiscard]] n_imagelist* imagelist() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

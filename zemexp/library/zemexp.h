#pragma once

#include <zemexp/core/n_svc_base.h>

#include <QString>

namespace zemexp {

/// Carries the library's version.
class ZEMEXP_EXPORT zemexp : public n_svc_base {
    Q_OBJECT
public:
    explicit zemexp(QObject* parent = nullptr);
    ~zemexp() override;

    /// The library's version, "3.3.1.5".
    [[nodiscard]] QString of_getversion() const;

    const QString version = QStringLiteral("3.3.1.5");
};

} // namespace zemexp

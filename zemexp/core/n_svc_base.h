#pragma once

#include <zemexp/zemexp_export.h>

#include <QObject>

namespace zemexp {

/// Base of every non-visual class of the shell and of the framework services.
class ZEMEXP_EXPORT n_svc_base : public QObject {
    Q_OBJECT
public:
    explicit n_svc_base(QObject* parent = nullptr);
    ~n_svc_base() override;
};

} // namespace zemexp

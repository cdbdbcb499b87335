/*
 * Hands the parent to QObject, which deletes its children with itself.
 */
#include "n_svc_base.h"

namespace zemexp {

n_svc_base::n_svc_base(QObject* parent) : QObject(parent) {}
n_svc_base::~n_svc_base() = default;

} // namespace zemexp

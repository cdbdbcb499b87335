/*
 * Answers the library's version from a constant text each object holds.
 */
#include "zemexp.h"

namespace zemexp {

zemexp::zemexp(QObject* parent) : n_svc_base(parent) {}
zemexp::~zemexp() = default;

QString zemexp::of_getversion() const
{
    return version;
}

} // namespace zemexp

/*
 * Trims the text and tests what is left, so a few blanks count as empty and " a " does not.
 */
#include "n_svc_isempty.h"

namespace zemexp {

bool n_svc_isempty::of_isempty(const QString& as_text)
{
    return as_text.isNull() || as_text.trimmed().isEmpty();
}

} // namespace zemexp

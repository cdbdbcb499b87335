/*
 * Adds and removes the edit marker on label texts and compares labels with the marker left out, so
 * a marked and an unmarked label can still match.
 */
#include "editmarker_p.h"

#include <zemexp/controller/n_explorer.h>

namespace zemexp {

namespace {

QString trimright(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace

QString cutmarker(const QString& text)
{
    if (text.endsWith(n_explorer::marker))
        return text.chopped(n_explorer::marker.size());
    const qsizetype pos = text.indexOf(n_explorer::marker);
    return pos < 0 ? text : trimright(text.left(pos + 1));
}

QString showmarker(const QString& label, bool marked)
{
    if (!marked)
        return cutmarker(label);
    return label.contains(n_explorer::marker) ? label : label + n_explorer::marker;
}

bool sametext(const QString& a, const QString& b)
{
    // Qt's == treats a null and an empty string as equal, so the two null checks are what keeps
    // them apart.
    return !a.isNull() && !b.isNull() && a == b;
}

bool samelabel(const QString& a, const QString& b)
{
    return sametext(cutmarker(a), cutmarker(b));
}

} // namespace zemexp

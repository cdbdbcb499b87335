#pragma once

// Shared by the fuzz targets and the import tests: both compare a table loaded two ways.

#include <zemexp/data/n_svc_ds.h>

#include <QString>

#include <cmath>
#include <cstring>

namespace zemexp::fuzz {

/// Where two stores' rows differ, values compared exactly (the sign of zero, null against ""); empty
/// when they hold the same rows.
inline QString storedifference(const n_svc_ds& a, const n_svc_ds& b)
{
    if (a.rowcount() != b.rowcount())
        return QStringLiteral("%1 rows against %2").arg(a.rowcount()).arg(b.rowcount());
    for (int c = 1; c <= a.columncount(); ++c) {
        for (int r = 1; r <= a.rowcount(); ++r) {
            bool same = true;
            if (a.column(c)->type == columntype::number) {
                const double x = a.of_numbers(c)[static_cast<size_t>(r - 1)];
                const double y = b.of_numbers(c)[static_cast<size_t>(r - 1)];
                same = std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
            } else {
                const QStringView x = a.of_textat(r, c);
                const QStringView y = b.of_textat(r, c);
                same = x.isNull() == y.isNull() && x == y;
            }
            if (!same)
                return QStringLiteral("row %1, column '%2': '%3' against '%4'")
                    .arg(r)
                    .arg(a.column(c)->name, a.getitemstring(r, c), b.getitemstring(r, c));
        }
    }
    return {};
}

} // namespace zemexp::fuzz

#pragma once

#include <zemexp/zemexp_export.h>

#include <QString>

namespace zemexp {

/// Items a list view shows where they are kept, without copies: each field of a row is asked for
/// only when a view draws or reads that row. Rows are 0-based; a row the source no longer has
/// answers a null label, no picture and 0.
class ZEMEXP_EXPORT listviewsource {
public:
    listviewsource() = default;
    virtual ~listviewsource();
    listviewsource(const listviewsource&) = delete;
    listviewsource& operator=(const listviewsource&) = delete;

    [[nodiscard]] virtual int count() const = 0;
    [[nodiscard]] virtual QString label(int row) const = 0;
    [[nodiscard]] virtual int picture(int row) const = 0;
    [[nodiscard]] virtual qint64 data(int row) const = 0;
};

} // namespace zemexp

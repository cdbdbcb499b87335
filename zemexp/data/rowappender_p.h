#pragma once

#include <zemexp/data/n_svc_ds_p.h>

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace zemexp {

/// The one way importers fill a store: rows are appended cell by cell in typed form into columns of
/// the appender's own, and handed to the store whole by `commit`, so that a fault half-way leaves the
/// store as it was. No QVariant and no row insert per cell; each column's type, maximum length and
/// initial value are looked up once. The caller gives every column (0-based) exactly one value per
/// row, then calls `endrow`. The appender keeps a copy of the store's columns and touches the store
/// only in `commit`, so it may be filled on any thread while the store goes on.
class rowappender {
public:
    /// Rows for the columns `store` has now.
    explicit rowappender(const n_svc_ds& store);
    ~rowappender();
    rowappender(const rowappender&) = delete;
    rowappender& operator=(const rowappender&) = delete;

    [[nodiscard]] int columncount() const { return static_cast<int>(m_columns.size()); }
    [[nodiscard]] columntype type(int c) const { return m_columns[static_cast<size_t>(c)].type; }
    /// The column's definition (0-based).
    [[nodiscard]] const columndef& column(int c) const { return m_definition[static_cast<size_t>(c)]; }

    /// A number column's value (finite; the caller has checked).
    void number(int c, double value) { m_columns[static_cast<size_t>(c)].cells->number.push_back(value); }
    /// A string column's text; false when it is longer than the column's maximum or the column's
    /// storage is full (nothing is stored then).
    [[nodiscard]] bool text(int c, QStringView value);
    /// `text` for bytes that are all ASCII (below 0x80, see `isascii`), widened without a decoder.
    /// Inline: a large import calls it for most of its cells.
    [[nodiscard]] bool ascii(int c, const char* bytes, size_t n)
    {
        columnfill& col = m_columns[static_cast<size_t>(c)];
        if (col.maxlength > 0 && n > col.maxlength)
            return false;
        bool full = false;
        const textarena::cell cell = col.cells->arena.addascii(bytes, n, &full);
        if (full)
            return false;
        col.cells->text.push_back(cell);
        return true;
    }
    /// Whether every byte is below 0x80, so that `ascii` may take them.
    [[nodiscard]] static bool isascii(const char* bytes, size_t n)
    {
        unsigned char any = 0;
        for (size_t i = 0; i < n; ++i)
            any |= static_cast<unsigned char>(bytes[i]);
        return any < 0x80;
    }
    /// Null in a column of either type.
    void null(int c);
    /// The column's initial value, as a new row gets it.
    void initial(int c);
    /// Ends the row: every column has had its value.
    void endrow();
    /// The importers' checked form for a value from a source row: a whole or real number for a
    /// number column, a text (within the maximum length) for a string column, or null. Empty when
    /// it was stored, else the fault naming `sourcerow` and the column.
    [[nodiscard]] QString value(int c, const QVariant& value, int sourcerow);
    /// The fault for a text of `length` characters that `text` or `ascii` did not store, naming
    /// `sourcerow` and the column.
    [[nodiscard]] QString textfault(int c, size_t length, int sourcerow) const;

    /// Makes room for `rows` rows in all, so that a large import does not grow its columns step by
    /// step; each text column gets room for as many characters a row as its rows so far hold.
    void reserve(size_t rows);
    /// Rows appended so far.
    [[nodiscard]] int rowcount() const { return static_cast<int>(m_rows); }

    /// Replaces the rows of `store`, which has the columns this appender was made for, by the rows
    /// appended (with new row ids). Once: the appender holds no rows afterwards.
    void commit(n_svc_ds& store);

private:
    struct columnfill {
        columntype type = columntype::number;
        n_svc_ds::Private::columndata* cells = nullptr;
        double initialnumber = 0;
        QString initialtext;
        size_t maxlength = 0; // 0: no limit
    };
    [[nodiscard]] QString fault(int c, int sourcerow, const QString& what) const;

    std::vector<columndef> m_definition;
    std::vector<n_svc_ds::Private::columndata> m_cells; // one per column
    std::vector<columnfill> m_columns;
    size_t m_rows = 0;
};

} // namespace zemexp

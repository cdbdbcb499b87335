#pragma once

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/data/textarena_p.h>

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace zemexp {

class sqlimporter;

/// The store's storage: the definition, the rows, the lookups kept beside them and the import
/// settings.
struct n_svc_ds::Private {
    struct columndata {
        std::vector<textarena::cell> text; // string columns, characters in `arena`
        textarena arena;
        std::vector<double> number; // number columns; NaN is null
    };
    // The rows, shared by clones (implicit sharing) until one of them changes: a clone of a large
    // table costs a reference, and a change to either side copies first (see `writable`).
    struct rowstore {
        std::vector<columndata> data;
        std::vector<qint64> rowid;
    };
    struct equalityindex;

    Private();
    ~Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // The store's own code uses these rather than the exported members of the same names: a call to
    // an exported function goes through the symbol table even from inside the library.
    [[nodiscard]] int columncount() const { return static_cast<int>(m_columns.size()); }
    [[nodiscard]] int rowcount() const { return static_cast<int>(rowids().size()); }
    /// The definition of a 1-based column; nullptr outside the range.
    [[nodiscard]] const columndef* column(int ai_column) const
    {
        return ai_column >= 1 && ai_column <= columncount() ? &m_columns[static_cast<size_t>(ai_column - 1)] : nullptr;
    }
    [[nodiscard]] bool validrow(int al_row) const { return al_row >= 1 && al_row <= rowcount(); }
    [[nodiscard]] const std::vector<columndata>& data() const { return m_rows->data; }
    [[nodiscard]] const std::vector<qint64>& rowids() const { return m_rows->rowid; }
    /// The rows for changing; copies them first while another store shares them.
    rowstore& writable();
    /// A fresh, empty set of rows for the columns (clearing shared rows would clear the other
    /// store's too).
    void clearrows();
    /// Replaces the rows by `rows` rows of staged columns (one per column of the definition), with
    /// new row ids.
    void adopt(std::vector<columndata>&& staged, size_t rows);

    void clearindexes(int column) const;
    const equalityindex& indexfor(int column) const;
    const equalityindex& firstrowindex(int column) const;

    QString m_name;
    std::vector<columndef> m_columns;
    std::shared_ptr<rowstore> m_rows;
    qint64 m_nextrowid = 1;
    mutable std::vector<int> m_rowofid; // row id -> 0-based row, -1 when deleted
    mutable bool m_rowofiddirty = false;
    mutable std::vector<std::unique_ptr<equalityindex>> m_indexes;
    qint64 m_readlimit = defaultreadlimit;
    bool m_sqliteimmutable = false;
    // The SQL imports' timeout and the load in flight: the importer's own state (import/), made by
    // the first SQL import call and given up with the store.
    std::shared_ptr<sqlimporter> m_sql;
};

/// One string column's texts for reading many at once, without copies or per-cell checks.
class n_svc_ds::textcolumn {
public:
    /// The text of a 0-based row (the caller keeps it in range); null for null.
    [[nodiscard]] QStringView at(int row0) const { return m_arena->view((*m_cells)[static_cast<size_t>(row0)]); }
    /// The cell of a 0-based row in `arena()`, for a reader that takes the arena over.
    [[nodiscard]] textarena::cell cell(int row0) const { return (*m_cells)[static_cast<size_t>(row0)]; }
    /// Where the column's characters are; a copy shares them.
    [[nodiscard]] const textarena& arena() const { return *m_arena; }

private:
    friend class n_svc_ds;
    textcolumn(const std::vector<textarena::cell>* cells, const textarena* arena) : m_cells(cells), m_arena(arena) {}
    const std::vector<textarena::cell>* m_cells;
    const textarena* m_arena;
};

} // namespace zemexp

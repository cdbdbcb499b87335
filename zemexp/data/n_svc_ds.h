#pragma once

#include <zemexp/core/n_svc_base.h>
#include <zemexp/data/tabledefinition.h>

#include <QString>
#include <QVariant>

class QSqlDatabase;

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zemexp {

/// The framework's data store: typed columns (strings with a maximum length, numbers) with nulls and
/// initial values, rows numbered from 1, stable row ids, and `find` over a small expression language.
class ZEMEXP_EXPORT n_svc_ds : public n_svc_base {
    Q_OBJECT
public:
    explicit n_svc_ds(QObject* parent = nullptr);
    ~n_svc_ds() override;

    /// Uses the registered definition `as_name`: its columns and its stored rows. Returns 1, or −1 when
    /// no definition has that name (the store then holds no definition and no rows).
    int of_setdataobject(const QString& as_name);
    /// Uses a definition given directly (a host's own table). Returns 1.
    int of_setdefinition(const tabledefinition& definition);
    /// The name of the definition in use; empty when there is none.
    [[nodiscard]] QString of_getdataobject() const;

    /// Replaces the rows by those of a JSON array of objects whose keys are column names (missing keys
    /// take the initial value, null is null; a key given twice in a row, invalid UTF-8 and UTF-16 text are
    /// refused, a UTF-8 byte order mark is skipped). On any fault the rows stay as they were, −1 is
    /// returned and `error` says what is wrong and where ("line 3, column 7: ...", "line 3, column 14:
    /// row 2, column 'node': expected a number").
    int of_importjson(const QByteArray& json, QString* error = nullptr);
    /// The same from a file; the message starts with the file's name. Only a regular file no larger
    /// than the read limit is read (a pipe or device is refused without waiting on it).
    int of_importjsonfile(const QString& as_path, QString* error = nullptr);
    /// Replaces the rows by those of a table of an SQLite database, opened read-only. The table name
    /// must name an existing table (it is checked, never pasted into SQL unchecked); its columns must
    /// include every column of this store. On any fault the rows stay as they were and −1 is returned
    /// with the reason in `error` (missing file, no such table, missing column, locked database, ...).
    int of_importsqlite(const QString& as_path, const QString& as_table, QString* error = nullptr);
    /// The same from a query of the host's, with values bound to its placeholders (never pasted in). The
    /// query must be one statement that only reads; SQLite itself checks that before it runs, and anything
    /// else (a second statement, ATTACH, VACUUM INTO, a PRAGMA that sets, CREATE TEMP ...) is refused.
    int of_importsqlitequery(const QString& as_path, const QString& as_query, const QVariantList& bindings,
                             QString* error = nullptr);

    /// Replaces the rows by those of a table or view of a database the host opened, through any Qt SQL
    /// driver. The name must be one the database reports exactly (it is quoted as an identifier, never
    /// pasted in unchecked). The message names the connection (driver, database, host, user; never the
    /// password). On SQLite the same read-only checks as `of_importsqlitequery` apply, on the host's
    /// connection. On PostgreSQL the load runs on a thread of its own over a connection of its own, made
    /// from `db`'s parameters (so it sees committed data only, and none of the session's own settings
    /// or temporary tables), in a read-only transaction with a statement timeout; the call waits at most
    /// `of_getsqltimeout()` for it, connecting included, without running the event loop. A server that
    /// does not answer by then (stopped, frozen, unreachable) gives −1 with a message saying so: the
    /// load is given up, its connection cut and what it read discarded. Other drivers run on the host's
    /// connection in the calling thread, bound only by the driver's own timeouts. The first such load
    /// installs a message handler that drops the driver's warnings about a load's broken connection
    /// and passes every other message on to the handler installed before.
    int of_importsql(const QSqlDatabase& db, const QString& as_table, QString* error = nullptr);
    /// The same from a query with values bound to its placeholders (never pasted in).
    int of_importsqlquery(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings,
                          QString* error = nullptr);
    /// `of_importsql` without waiting: returns at once, and `sqlimported` follows on this store's thread
    /// once the rows were replaced, the load failed or its time ran out (the event loop runs meanwhile).
    /// On PostgreSQL the load runs apart as above; with other drivers it runs at once on the host's
    /// connection and only the signal is posted. A newer SQL import, or the store going away, gives up
    /// the one in flight: its rows are discarded and it signals nothing.
    void of_importsqlasync(const QSqlDatabase& db, const QString& as_table);
    /// `of_importsqlquery` without waiting, as `of_importsqlasync`.
    void of_importsqlqueryasync(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings);
    /// True while an `of_importsql*async` load runs.
    [[nodiscard]] bool of_issqlimporting() const;
    /// The longest an import from a database server may take, in milliseconds (default 5000): how long
    /// the caller waits at most, connecting included; the server's statement timeout ends a slow query
    /// just before, so that it is reported as such.
    void of_setsqltimeout(int ai_milliseconds);
    [[nodiscard]] int of_getsqltimeout() const;
    /// Waits at most `ai_milliseconds` for server loads that were given up to end (their threads stop
    /// once their connections fail; one still connecting to a server that does not answer ends by the
    /// connection timeout, the import's timeout in whole seconds, 2 at least). Returns how many still
    /// run. The library does the same, for up to 3 s, when the application object goes away.
    static int of_waitsqlloads(int ai_milliseconds);

    /// The most bytes a file import reads (JSON file or SQLite database); a larger file is refused with a
    /// message naming both sizes. Default `defaultreadlimit` (1 GiB).
    void of_setreadlimit(qint64 al_bytes);
    [[nodiscard]] qint64 of_getreadlimit() const;
    static constexpr qint64 defaultreadlimit = qint64(1) << 30;
    /// True: SQLite imports open the file as immutable, promising that nothing writes it while it is
    /// read (a database shipped with the application): no locks, and no -shm/-wal files are created
    /// beside a WAL-mode database. A -wal or -journal file with content beside it is then refused.
    /// False (the default): the usual shared read-only open; a WAL-mode database then gets its -shm and
    /// -wal files beside it, as SQLite needs them to read safely while another process writes.
    void of_setsqliteimmutable(bool ab_immutable);
    [[nodiscard]] bool of_getsqliteimmutable() const;

    /// Sets `ads` to a new, independent copy of this store (definition and rows). Returns 1. The
    /// rows are shared until either store changes them, so the copy is cheap however large.
    int of_clone(std::unique_ptr<n_svc_ds>& ads) const;

    [[nodiscard]] int columncount() const;
    /// 1-based column number of a column name (case-insensitive); 0 when there is none.
    [[nodiscard]] int columnindex(const QString& as_column) const;
    /// The column's definition (1-based); nullptr outside the range.
    [[nodiscard]] const columndef* column(int ai_column) const;

    [[nodiscard]] int rowcount() const;
    /// Inserts a row with the columns' initial values before `al_before` (0 or past the end appends);
    /// returns its row number.
    int insertrow(int al_before = 0);
    /// Deletes a row. Returns 1, or −1 for a row that does not exist.
    int deleterow(int al_row);
    /// Deletes every row.
    void reset();

    /// Sets a value: a number for number columns, a text for string columns, a null QVariant for null.
    /// Returns 1, or −1 for a bad row or column, a value of the wrong type or a text that is too long.
    int setitem(int al_row, int ai_column, const QVariant& value);
    int setitem(int al_row, const QString& as_column, const QVariant& value);

    /// The value (double, QString or null); a null QVariant for a bad row or column.
    [[nodiscard]] QVariant getitem(int al_row, int ai_column) const;
    /// The value as text: a string column's text (null QString for null), a number's decimal text.
    [[nodiscard]] QString getitemstring(int al_row, int ai_column) const;
    [[nodiscard]] QString getitemstring(int al_row, const QString& as_column) const;
    /// A number column's value; nullopt for null, a bad row or column, or a string column.
    [[nodiscard]] std::optional<double> getitemnumber(int al_row, int ai_column) const;
    [[nodiscard]] std::optional<double> getitemnumber(int al_row, const QString& as_column) const;

    /// A number column's value as a whole number of type T: truncated toward zero, and 0 for null or
    /// for a value T cannot hold (converting such a double would be undefined behaviour).
    template <class T>
    [[nodiscard]] static T of_towhole(std::optional<double> value)
    {
        if (!value || !std::isfinite(*value))
            return 0;
        // Both bounds are exact doubles for a signed T: its smallest value, and one past its largest.
        const double whole = std::trunc(*value);
        if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
            whole >= -static_cast<double>(std::numeric_limits<T>::min()))
            return 0;
        return static_cast<T>(whole);
    }

    /// A number column's values by 0-based row, NaN for null; empty for a string column or a bad
    /// column number. For reading many cells at once; valid until the store changes.
    [[nodiscard]] std::span<const double> of_numbers(int ai_column) const;
    /// A string column's text without a copy; a null view for null, a bad row or column, or a number
    /// column. Valid until the store changes.
    [[nodiscard]] QStringView of_textat(int al_row, int ai_column) const;

    /// One string column's texts for reading many at once, without copies or per-cell checks: the
    /// library's own fast path (the tree service reads labels through it), defined with the store's
    /// storage in a private header.
    class textcolumn;
    /// The column's texts; nullopt for a number column or a bad column number. Valid until the
    /// store changes.
    [[nodiscard]] std::optional<textcolumn> of_textcolumn(int ai_column) const;

    /// The row id of a row (never reused within this store); 0 for a bad row.
    [[nodiscard]] qint64 getrowidfromrow(int al_row) const;
    /// Every row's id by 0-based row, for reading many at once; valid until the store changes.
    [[nodiscard]] std::span<const qint64> of_rowids() const;
    /// The row that carries a row id; 0 when none does.
    [[nodiscard]] int getrowfromrowid(qint64 al_rowid) const;

    /// First row from `al_start` to `al_end` (both 1-based and inclusive; an end past the last row means
    /// the last row) that satisfies `as_expression`. 0 when none does, negative when the expression does
    /// not parse. `column = literal` is answered from an index kept in step with the table.
    int find(const QString& as_expression, int al_start, int al_end) const;
    /// First row whose number column `ai_column` equals `value`; 0 when none. The same answer as
    /// `find("column=value", 1, rowcount())`, from an index kept in step with the table (O(1) for
    /// whole-number keys).
    [[nodiscard]] int of_findfirst(int ai_column, double value) const;
    /// `of_findfirst` for many values at once, from the same index: element i answers `values[i]`
    /// (0 for a null, NaN, value).
    [[nodiscard]] std::vector<int> of_findfirst(int ai_column, std::span<const double> values) const;
    /// The first row after `al_after` whose number column `ai_column` equals `value`; 0 when none.
    /// Walks the rows that share a value (repeated node ids) in table order.
    [[nodiscard]] int of_findnext(int ai_column, double value, int al_after) const;

Q_SIGNALS:
    /// An `of_importsql*async` load ended: 1 and an empty message when the rows were replaced, else −1
    /// and what went wrong (the rows stay as they were).
    void sqlimported(int ai_result, const QString& as_message);

private:
    // The importers' one way in (data/rowappender_p.h): rows staged apart, handed over whole.
    friend class rowappender;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

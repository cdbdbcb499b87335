#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QSqlRecord;
struct pg_conn;

namespace zemexp {

class rowappender;

/// Reads a module table from any open Qt SQL connection: through a table name the database itself
/// reports, or a query whose values are all bound. The rows go into a rowappender, which the caller
/// hands to the store only when every row is good.
class sqltableloader {
public:
    /// Runs `as_query` on `db` with `bindings` bound to its placeholders and appends the result to
    /// `rows` (columns matched by name, case-insensitive). Empty on success, else why (and `rows`
    /// is not to be committed). `onfault` runs on a fault while the query still exists (to end a
    /// transaction before it is freed).
    static QString of_load(rowappender& rows, const QSqlDatabase& db, const QString& as_query,
                           const QVariantList& bindings, const std::function<void()>& onfault = {});
    /// Sets `query` to read every row of the table or view `as_table`, which must be one the database
    /// reports by exactly that name (then quoted as an identifier). Empty on success, else why.
    static QString of_tablequery(const QSqlDatabase& db, const QString& as_table, QString* query);
    /// libpq's connection under a QPSQL connection; nullptr for any other, or when libpq's functions
    /// cannot be found.
    static pg_conn* of_pgconnection(const QSqlDatabase& db);
    /// Qt's two texts of an error as one readable line.
    static QString of_errortext(const QSqlError& error);
    /// Why `db` cannot be read from: empty while it is open, else the reason its open failed (or that
    /// it is not open).
    static QString of_closedreason(const QSqlDatabase& db);
    /// The connection as a message names it: driver, database, host and user, never the password.
    static QString of_connectiontext(const QSqlDatabase& db);
    /// `of_load` on a connection the host opened, with each driver's safe form around it: on SQLite the
    /// query must be one read-only statement (checked by SQLite); on PostgreSQL it runs in a read-only
    /// transaction with a statement timeout of `al_timeout` milliseconds.
    static QString of_loadguarded(rowappender& rows, const QSqlDatabase& db, const QString& as_query,
                                  const QVariantList& bindings, int ai_timeout);

private:
    /// The query's field of each of the rows' columns into `fields`; empty, or the column missing.
    static QString matchcolumns(const rowappender& rows, const QSqlRecord& record, std::vector<int>* fields);
    /// Appends every row `query` (run) gives. Empty, or the first fault.
    static QString readrows(rowappender& rows, const QSqlDatabase& db, QSqlQuery& query, const std::vector<int>& fields);
};

} // namespace zemexp

#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlError;

namespace zemexp {

class n_svc_ds;

/// Reads a module table from any open Qt SQL connection: through a table name the database itself
/// reports, or a query whose values are all bound. Rows are staged and handed to the store only when
/// every row is good.
class sqltableloader {
public:
    /// Runs `as_query` on `db` with `bindings` bound to its placeholders and replaces the rows of
    /// `store` by the result (columns matched by name, case-insensitive). Empty on success, else why.
    static QString of_load(n_svc_ds& store, const QSqlDatabase& db, const QString& as_query,
                           const QVariantList& bindings);
    /// Sets `query` to read every row of the table or view `as_table`, which must be one the database
    /// reports by exactly that name (then quoted as an identifier). Empty on success, else why.
    static QString of_tablequery(const QSqlDatabase& db, const QString& as_table, QString* query);
    /// Qt's two texts of an error as one readable line.
    static QString of_errortext(const QSqlError& error);
};

} // namespace zemexp

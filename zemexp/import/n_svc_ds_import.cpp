// The data store's importers: JSON (jsontableloader), SQLite files (sqlitesource, sqltableloader)
// and connections the host opened (sqlimporter, which keeps the server loads' timeout and the load in
// flight). Every import stages its rows in a rowappender first, so a fault never leaves the store
// half-loaded.

#include <zemexp/data/n_svc_ds_p.h>

#include <zemexp/data/rowappender_p.h>
#include <zemexp/import/importfile_p.h>
#include <zemexp/import/jsontableloader_p.h>
#include <zemexp/import/sqlimporter_p.h>
#include <zemexp/import/sqlitesource_p.h>
#include <zemexp/import/sqlloadjob_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QSqlDatabase>

#include <memory>

namespace zemexp {

namespace {

// The store's SQL importer, made on first use.
sqlimporter& sqlimports(std::shared_ptr<sqlimporter>& slot, n_svc_ds& store)
{
    if (!slot)
        slot = std::make_shared<sqlimporter>(store);
    return *slot;
}

// Rows of the SQLite database `source` read by `query` into `store`. Empty on success, else why.
QString loadsqlite(n_svc_ds& store, const sqlitesource& source, const QString& query, const QVariantList& bindings)
{
    rowappender rows(store);
    QString why = sqltableloader::of_load(rows, source.of_db(), query, bindings);
    if (why.isEmpty())
        rows.commit(store);
    return why;
}

} // namespace

int n_svc_ds::of_importjson(const QByteArray& json, QString* error)
{
    const QString why = jsontableloader::of_load(*this, json);
    if (why.isEmpty())
        return 1;
    if (error)
        *error = why;
    return -1;
}

int n_svc_ds::of_importjsonfile(const QString& as_path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    importfile file(as_path, d->m_readlimit);
    if (!file.of_isopen())
        return fail(file.of_error());
    const QString why = jsontableloader::of_load(*this, file);
    return why.isEmpty() ? 1 : fail(why);
}

namespace {

// What both SQLite imports share: a message names the file; the store needs a table definition and
// the file must open. `read` gives the statement to run and its bindings, or why there is none.
template <class Read>
int importsqlite(n_svc_ds& store, bool hascolumns, const QString& path, bool immutable, qint64 limit, QString* error,
                 Read read)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return -1;
    };
    if (!hascolumns)
        return fail(QStringLiteral("the data store has no table definition"));
    const sqlitesource source(path, immutable, limit);
    if (!source.of_error().isEmpty())
        return fail(source.of_error());
    QString statement;
    QVariantList bindings;
    QString why = read(source, statement, bindings);
    if (why.isEmpty())
        why = loadsqlite(store, source, statement, bindings);
    return why.isEmpty() ? 1 : fail(source.of_explain(why));
}

} // namespace

int n_svc_ds::of_importsqlite(const QString& as_path, const QString& as_table, QString* error)
{
    return importsqlite(*this, !d->m_columns.empty(), as_path, d->m_sqliteimmutable, d->m_readlimit, error,
                        [&](const sqlitesource& source, QString& statement, QVariantList& /*bindings*/) {
                            return sqltableloader::of_tablequery(source.of_db(), as_table, &statement);
                        });
}

int n_svc_ds::of_importsqlitequery(const QString& as_path, const QString& as_query, const QVariantList& bindings,
                                   QString* error)
{
    return importsqlite(*this, !d->m_columns.empty(), as_path, d->m_sqliteimmutable, d->m_readlimit, error,
                        [&](const sqlitesource& source, QString& statement, QVariantList& bound) {
                            bound = bindings;
                            return source.of_checkquery(as_query, &statement);
                        });
}

int n_svc_ds::of_importsql(const QSqlDatabase& db, const QString& as_table, QString* error)
{
    return sqlimports(d->m_sql, *this).of_import(db, {true, as_table, {}}, error);
}

int n_svc_ds::of_importsqlquery(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings,
                                QString* error)
{
    return sqlimports(d->m_sql, *this).of_import(db, {false, as_query, bindings}, error);
}

void n_svc_ds::of_importsqlasync(const QSqlDatabase& db, const QString& as_table)
{
    sqlimports(d->m_sql, *this).of_importasync(db, {true, as_table, {}});
}

void n_svc_ds::of_importsqlqueryasync(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings)
{
    sqlimports(d->m_sql, *this).of_importasync(db, {false, as_query, bindings});
}

bool n_svc_ds::of_issqlimporting() const
{
    return d->m_sql && d->m_sql->of_isimporting();
}

void n_svc_ds::of_setsqltimeout(int ai_milliseconds)
{
    sqlimports(d->m_sql, *this).of_settimeout(ai_milliseconds);
}

int n_svc_ds::of_getsqltimeout() const
{
    return d->m_sql ? d->m_sql->of_gettimeout() : sqlimporter::defaulttimeout;
}

int n_svc_ds::of_waitsqlloads(int ai_milliseconds)
{
    return sqlloadjob::of_waitall(ai_milliseconds);
}

} // namespace zemexp

// The data store's importers: JSON (jsontableloader) and SQL (sqltableloader, sqlitesource). Every import stages its rows in a copy first, so a
// fault never leaves the store half-loaded.

#include <zemexp/data/n_svc_ds.h>

#include <zemexp/import/importfile_p.h>
#include <zemexp/import/jsontableloader_p.h>
#include <zemexp/import/sqlitesource_p.h>
#include <zemexp/import/sqlloadjob_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QSqlDatabase>

#include <utility>

namespace zemexp {

std::unique_ptr<n_svc_ds> n_svc_ds::stagingcopy() const
{
    auto staged = std::make_unique<n_svc_ds>();
    staged->of_setdefinition(tabledefinition{m_name, m_columns, {}});
    return staged;
}

void n_svc_ds::adoptrows(n_svc_ds& staged)
{
    reset();
    rowstore& rows = writable();
    rowstore& from = staged.writable();
    for (size_t c = 0; c < rows.data.size(); ++c)
        rows.data[c] = std::move(from.data[c]);
    rows.rowid.reserve(from.rowid.size());
    for (size_t r = 0; r < from.rowid.size(); ++r)
        rows.rowid.push_back(m_nextrowid++);
    m_rowofiddirty = true;
    clearindexes(-1);
}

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
    importfile file(as_path, m_readlimit);
    if (!file.of_isopen())
        return fail(file.of_error());
    const QString why = jsontableloader::of_load(*this, file);
    return why.isEmpty() ? 1 : fail(why);
}

int n_svc_ds::of_importsqlite(const QString& as_path, const QString& as_table, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    if (m_columns.empty())
        return fail(QStringLiteral("the data store has no table definition"));
    const sqlitesource source(as_path, m_sqliteimmutable, m_readlimit);
    if (!source.of_error().isEmpty())
        return fail(source.of_error());
    QString query;
    QString why = sqltableloader::of_tablequery(source.of_db(), as_table, &query);
    if (why.isEmpty())
        why = sqltableloader::of_load(*this, source.of_db(), query, {});
    return why.isEmpty() ? 1 : fail(source.of_explain(why));
}

int n_svc_ds::of_importsqlitequery(const QString& as_path, const QString& as_query, const QVariantList& bindings,
                                   QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    if (m_columns.empty())
        return fail(QStringLiteral("the data store has no table definition"));
    const sqlitesource source(as_path, m_sqliteimmutable, m_readlimit);
    if (!source.of_error().isEmpty())
        return fail(source.of_error());
    QString statement;
    QString why = source.of_checkquery(as_query, &statement);
    if (why.isEmpty())
        why = sqltableloader::of_load(*this, source.of_db(), statement, bindings);
    return why.isEmpty() ? 1 : fail(source.of_explain(why));
}

int n_svc_ds::of_importsql(const QSqlDatabase& db, const QString& as_table, QString* error)
{
    return importsql(db, true, as_table, {}, error);
}

int n_svc_ds::of_importsqlquery(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings,
                                QString* error)
{
    return importsql(db, false, as_query, bindings, error);
}

void n_svc_ds::of_importsqlasync(const QSqlDatabase& db, const QString& as_table)
{
    importsqlasync(db, true, as_table, {});
}

void n_svc_ds::of_importsqlqueryasync(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings)
{
    importsqlasync(db, false, as_query, bindings);
}

int n_svc_ds::of_waitsqlloads(int ai_milliseconds)
{
    return sqlloadjob::of_waitall(ai_milliseconds);
}

namespace {

QString notanswered(int ai_timeout)
{
    return QStringLiteral("no answer from the server within %1 ms; the load was given up").arg(ai_timeout);
}

sqlloadjob::request request(bool ab_table, const QString& as_source, const QVariantList& bindings, int ai_timeout)
{
    sqlloadjob::request what;
    (ab_table ? what.table : what.query) = as_source;
    what.bindings = bindings;
    what.timeout = ai_timeout;
    return what;
}

} // namespace

int n_svc_ds::failsql(const QSqlDatabase& db, const QString& why, QString* error)
{
    if (error)
        *error = sqltableloader::of_connectiontext(db) + QStringLiteral(": ") + why;
    return -1;
}

bool n_svc_ds::sqlrunsapart(const QSqlDatabase& db, bool ab_table, const QString& as_source) const
{
    return sqlloadjob::of_runsapart(db) && db.isOpen() && !m_columns.empty() && !(ab_table && as_source.isEmpty());
}

int n_svc_ds::importsqlhere(const QSqlDatabase& db, bool ab_table, const QString& as_source,
                            const QVariantList& bindings, QString* error)
{
    // A table's query comes from the database (which also refuses an empty name).
    QString query = ab_table ? QString() : as_source;
    QString why;
    if (ab_table)
        why = sqltableloader::of_tablequery(db, as_source, &query);
    if (why.isEmpty())
        why = sqltableloader::of_loadguarded(*this, db, query, bindings, m_sqltimeout);
    return why.isEmpty() ? 1 : failsql(db, why, error);
}

int n_svc_ds::importsql(const QSqlDatabase& db, bool ab_table, const QString& as_source,
                        const QVariantList& bindings, QString* error)
{
    giveupsqlimport();
    if (!sqlrunsapart(db, ab_table, as_source))
        return importsqlhere(db, ab_table, as_source, bindings, error);
    const std::shared_ptr<sqlloadjob> job = sqlloadjob::of_start(db, *this, request(ab_table, as_source, bindings, m_sqltimeout));
    if (!job->of_wait()) {
        job->of_abandon();
        return failsql(db, notanswered(job->of_timeout()), error);
    }
    if (const QString why = job->of_error(); !why.isEmpty())
        return failsql(db, why, error);
    adoptrows(job->of_rows());
    return 1;
}

void n_svc_ds::importsqlasync(const QSqlDatabase& db, bool ab_table, const QString& as_source,
                              const QVariantList& bindings)
{
    giveupsqlimport();
    const quint64 generation = m_sqlgeneration;
    if (!sqlrunsapart(db, ab_table, as_source)) {
        QString why;
        const int result = importsqlhere(db, ab_table, as_source, bindings, &why);
        QMetaObject::invokeMethod(
            this,
            [this, generation, result, why] {
                if (generation == m_sqlgeneration)
                    Q_EMIT sqlimported(result, why);
            },
            Qt::QueuedConnection);
        return;
    }
    m_sqljob = sqlloadjob::of_start(db, *this, request(ab_table, as_source, bindings, m_sqltimeout));
    m_sqlwhere = sqltableloader::of_connectiontext(db);
    m_sqljob->of_whenended(this, [this, generation](sqlloadjob::outcome how) {
        endsqlimport(generation, how == sqlloadjob::outcome::timedout);
    });
}

void n_svc_ds::endsqlimport(quint64 generation, bool ab_timedout)
{
    if (generation != m_sqlgeneration || !m_sqljob)
        return;
    const std::shared_ptr<sqlloadjob> job = std::exchange(m_sqljob, nullptr);
    ++m_sqlgeneration;
    const QString where = std::exchange(m_sqlwhere, QString()) + QStringLiteral(": ");
    // Each emit is the last thing done: a receiver may delete this store, or start another import.
    if (ab_timedout) {
        Q_EMIT sqlimported(-1, where + notanswered(job->of_timeout())); // not a timeout set since
        return;
    }
    if (const QString why = job->of_error(); !why.isEmpty()) {
        Q_EMIT sqlimported(-1, where + why);
        return;
    }
    adoptrows(job->of_rows());
    Q_EMIT sqlimported(1, QString());
}

void n_svc_ds::giveupsqlimport()
{
    ++m_sqlgeneration;
    if (const std::shared_ptr<sqlloadjob> job = std::exchange(m_sqljob, nullptr))
        job->of_abandon();
}

} // namespace zemexp

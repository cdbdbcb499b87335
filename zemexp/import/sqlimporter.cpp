#include "sqlimporter_p.h"

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/data/rowappender_p.h>
#include <zemexp/import/sqlloadjob_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QMetaObject>
#include <QSqlDatabase>

#include <zemexp/import/libpqclient_p.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace zemexp {

namespace {

QString notanswered(int ai_timeout)
{
    return QStringLiteral("no answer from the server within %1 ms; the load was given up").arg(ai_timeout);
}

sqlloadjob::request request(const sqlimporter::source& what, int ai_timeout)
{
    sqlloadjob::request load;
    (what.table ? load.table : load.query) = what.text;
    load.bindings = what.bindings;
    load.timeout = ai_timeout;
    return load;
}

// A read-only transaction refuses writes, not every function with side effects: a superuser's query
// could still end other sessions or read the server's files. Said once for each server and user, on
// the host's connection (which the server tells whether its user is a superuser as it logs in).
void warnifsuperuser(const QSqlDatabase& db)
{
    PGconn* const conn = sqltableloader::of_pgconnection(db);
    const char* superuser = conn ? libpq().parameterstatus(conn, "is_superuser") : nullptr;
    if (!superuser || qstrcmp(superuser, "on") != 0)
        return;
    static std::mutex mutex;
    static std::set<QString> warned;
    const QString where = sqltableloader::of_connectiontext(db);
    {
        const std::lock_guard lock(mutex);
        if (!warned.insert(where).second)
            return;
    }
    qWarning("zemexp: %s: the module table is read as a superuser; connect with a role that may only read the "
             "module tables (a read-only transaction does not stop every function with side effects)",
             qUtf8Printable(where));
}

/// −1, with `why` after the connection's name in `error`.
int fail(const QSqlDatabase& db, const QString& why, QString* error)
{
    if (error)
        *error = sqltableloader::of_connectiontext(db) + QStringLiteral(": ") + why;
    return -1;
}

} // namespace

sqlimporter::sqlimporter(n_svc_ds& store) : m_store(store) {}

sqlimporter::~sqlimporter()
{
    giveup();
}

void sqlimporter::of_settimeout(int ai_milliseconds)
{
    m_timeout = std::max(1, ai_milliseconds);
}

bool sqlimporter::runsapart(const QSqlDatabase& db, const source& what) const
{
    return sqlloadjob::of_runsapart(db) && db.isOpen() && m_store.columncount() > 0 &&
           !(what.table && what.text.isEmpty());
}

int sqlimporter::importhere(const QSqlDatabase& db, const source& what, QString* error)
{
    // Before the table's name is looked up: a closed connection lists no tables.
    if (QString why = sqltableloader::of_closedreason(db); !why.isEmpty())
        return fail(db, why, error);
    // A table's query comes from the database (which also refuses an empty name).
    QString query = what.table ? QString() : what.text;
    QString why;
    if (what.table)
        why = sqltableloader::of_tablequery(db, what.text, &query);
    rowappender rows(m_store);
    if (why.isEmpty())
        why = sqltableloader::of_loadguarded(rows, db, query, what.bindings, m_timeout);
    if (!why.isEmpty())
        return fail(db, why, error);
    rows.commit(m_store);
    return 1;
}

int sqlimporter::of_import(const QSqlDatabase& db, const source& what, QString* error)
{
    giveup();
    if (!runsapart(db, what))
        return importhere(db, what, error);
    warnifsuperuser(db);
    const std::shared_ptr<sqlloadjob> job = sqlloadjob::of_start(db, m_store, request(what, m_timeout));
    if (!job->of_wait()) {
        job->of_abandon();
        return fail(db, notanswered(job->of_timeout()), error);
    }
    if (const QString why = job->of_error(); !why.isEmpty())
        return fail(db, why, error);
    job->of_rows().commit(m_store);
    return 1;
}

void sqlimporter::of_importasync(const QSqlDatabase& db, const source& what)
{
    giveup();
    const quint64 generation = m_generation;
    if (!runsapart(db, what)) {
        QString why;
        const int result = importhere(db, what, &why);
        // Posted to the store: the answer goes with it, and this importer lives as long as it.
        QMetaObject::invokeMethod(
            &m_store,
            [this, generation, result, why] {
                if (generation == m_generation)
                    Q_EMIT m_store.sqlimported(result, why);
            },
            Qt::QueuedConnection);
        return;
    }
    warnifsuperuser(db);
    m_job = sqlloadjob::of_start(db, m_store, request(what, m_timeout));
    m_where = sqltableloader::of_connectiontext(db);
    m_job->of_whenended(&m_store, [this, generation](sqlloadjob::outcome how) {
        ended(generation, how == sqlloadjob::outcome::timedout);
    });
}

void sqlimporter::ended(quint64 generation, bool ab_timedout)
{
    if (generation != m_generation || !m_job)
        return;
    const std::shared_ptr<sqlloadjob> job = std::exchange(m_job, nullptr);
    ++m_generation;
    const QString where = std::exchange(m_where, QString()) + QStringLiteral(": ");
    // Each emit is the last thing done: a receiver may delete the store (and this importer with it),
    // or start another import.
    if (ab_timedout) {
        Q_EMIT m_store.sqlimported(-1, where + notanswered(job->of_timeout())); // not a timeout set since
        return;
    }
    if (const QString why = job->of_error(); !why.isEmpty()) {
        Q_EMIT m_store.sqlimported(-1, where + why);
        return;
    }
    job->of_rows().commit(m_store);
    Q_EMIT m_store.sqlimported(1, QString());
}

void sqlimporter::giveup()
{
    ++m_generation;
    if (const std::shared_ptr<sqlloadjob> job = std::exchange(m_job, nullptr))
        job->of_abandon();
}

} // namespace zemexp

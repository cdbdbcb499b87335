/*
 * Opens an SQLite file read-only under a connection name of its own and vets queries before they
 * run on it. The constructor checks the path and any side files, opens the connection, fetches
 * SQLite's native handle and puts an authorizer on it; the first step to fail leaves its message
 * in the error text and the handle null. Query checks prepare the text on that handle without
 * running it, so the authorizer judges it too. Failures pass through one function that recognises
 * a leftover rollback journal.
 */
#include "sqlitesource_p.h"

#include <zemexp/import/importfile_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <memory>

namespace zemexp {

namespace {

// Reads only: a statement that would write, attach, change a setting or create anything, even a
// temporary table, is not prepared at all.
int readonlyauthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

} // namespace

sqlite3* sqlitesource::of_nativehandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so its data is the address of a sqlite3*; the type
    // name checked above is what makes this cast valid.
    return *static_cast<sqlite3* const*>(v.constData());
}

sqlitesource::readonlyscope::readonlyscope(sqlite3* handle) : m_handle(handle)
{
    if (m_handle)
        sqlite3_set_authorizer(m_handle, readonlyauthorizer, nullptr);
}

sqlitesource::readonlyscope::~readonlyscope()
{
    if (m_handle)
        sqlite3_set_authorizer(m_handle, nullptr, nullptr);
}

namespace {

bool hasbytes(const QString& path)
{
    const QFileInfo info(path);
    // An empty side file holds no changes and does not count.
    return info.exists() && info.size() > 0;
}

struct finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using statement = std::unique_ptr<sqlite3_stmt, finalizer>;

const QString onlyselect = QStringLiteral("the query must be a single statement that only reads (SELECT)");

} // namespace

sqlitesource::sqlitesource(const QString& as_path, bool ab_immutable, qint64 al_limit)
    : m_path(as_path), m_name(QStringLiteral("zemexp-import-") + QUuid::createUuid().toString())
{
    m_error = importfile::of_check(as_path, al_limit);
    if (!m_error.isEmpty())
        return;
    // An immutable open ignores side files, so one with content would be read wrong: refuse it.
    if (ab_immutable && hasbytes(as_path + QStringLiteral("-wal"))) {
        m_error = QStringLiteral("has a write-ahead log with changes beside it (%1-wal); checkpoint the database "
                                 "before reading it as immutable")
                      .arg(QFileInfo(as_path).fileName());
        return;
    }
    if (ab_immutable && hasbytes(as_path + QStringLiteral("-journal"))) {
        // The null text makes `of_explain` name the journal without any error from SQLite.
        m_error = of_explain(QString());
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    QString options = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0");
    if (ab_immutable) {
        // In a URI a '?', '#' or '%' of the path would be read as syntax: /data/a?b.db becomes
        // file:/data/a%3Fb.db?immutable=1. Slashes stay as they are.
        const QByteArray local = QUrl::toPercentEncoding(QFileInfo(as_path).absoluteFilePath(), "/");
        db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(local) + QStringLiteral("?immutable=1"));
        // Without this option SQLite would take the whole "file:" text as a plain file name.
        options += QStringLiteral(";QSQLITE_OPEN_URI");
    } else {
        db.setDatabaseName(as_path);
    }
    // A locked database answers at once instead of hanging the user interface.
    db.setConnectOptions(options);
    if (!db.open()) {
        m_error = of_explain(sqltableloader::of_errortext(db.lastError()));
        return;
    }
    m_handle = of_nativehandle(db);
    if (!m_handle) {
        m_error = QStringLiteral("the SQLite driver gives no native handle, so queries cannot be checked");
        return;
    }
    // Stays until the destructor, so statements run through `of_db` are bound by it as well.
    m_readonly.emplace(m_handle);
}

sqlitesource::~sqlitesource()
{
    {
        // The inner block ends this copy before removeDatabase, which warns when a connection is
        // still in use; copies taken from `of_db` must be gone by then too.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        m_readonly.reset(); // while the connection is still open
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase sqlitesource::of_db() const
{
    return QSqlDatabase::database(m_name, false);
}

QString sqlitesource::of_checkquery(const QString& as_query, QString* statementtext) const
{
    if (!m_handle)
        return m_error;
    const QString why = of_checkquery(m_handle, as_query, statementtext);
    // SQLite reads the file lazily, so a journal that needs rolling back may first show up here
    // rather than at open.
    return why.isEmpty() ? why : of_explain(why);
}

QString sqlitesource::of_checkquery(sqlite3* handle, const QString& as_query, QString* statementtext)
{
    const QByteArray sql = as_query.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &raw, &tail);
    statement first(raw);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        const bool denied = rc == SQLITE_AUTH || why == QLatin1String("not authorized");
        return denied ? onlyselect : why;
    }
    // SQLite prepares blanks or a lone comment without error but yields no statement.
    if (!first)
        return QStringLiteral("the query is empty");
    if (!sqlite3_stmt_readonly(first.get()))
        return onlyselect;
    // What follows may only be blanks and comments.
    const auto rest = static_cast<int>(sql.constData() + sql.size() - tail);
    raw = nullptr;
    // For "SELECT 1; -- x" the remaining 5 bytes give no statement and the query passes as "SELECT
    // 1;". For "SELECT 1; SELECT 2" a second statement appears, and a remainder that does not
    // parse is refused as well.
    rc = sqlite3_prepare_v2(handle, tail, rest, &raw, nullptr);
    const statement second(raw);
    if (rc != SQLITE_OK || second)
        return QStringLiteral("the query holds more than one statement; only one may run");
    // Qt's driver refuses a text with anything after the statement, even a comment.
    *statementtext = QString::fromUtf8(sql.constData(), tail - sql.constData());
    return {};
}

QString sqlitesource::of_explain(const QString& as_why) const
{
    // SQLite says "attempt to write a readonly database" when it would have to roll back a hot journal.
    const bool rollback = (m_handle && sqlite3_extended_errcode(m_handle) == SQLITE_READONLY_ROLLBACK) ||
                          as_why.contains(QLatin1String("readonly"));
    const QString journal = m_path + QStringLiteral("-journal");
    // Null, not merely empty, marks a call without an SQLite message. An unrelated error, such as
    // a syntax error, keeps its own text even with a journal present.
    if ((as_why.isNull() || rollback) && hasbytes(journal))
        return QStringLiteral("a writer stopped in the middle of a change and left %1 beside it; open the database "
                              "once with write access to roll the change back")
            .arg(QFileInfo(journal).fileName());
    return as_why;
}

} // namespace zemexp

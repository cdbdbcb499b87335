#include "sqltableloader_p.h"

#include <zemexp/data/rowappender_p.h>
#include <zemexp/import/pgrowreader_p.h>
#include <zemexp/import/sqlitesource_p.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>

#include <zemexp/import/libpqclient_p.h>

#include <memory>

namespace zemexp {

namespace {

QString trimmedsentence(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The drivers that quote identifiers the standard way, with an embedded quote doubled.
bool quotesstandard(const QSqlDatabase& db)
{
    const QString driver = db.driverName();
    return driver == QLatin1String("QSQLITE") || driver == QLatin1String("QPSQL");
}

// The query with Qt's `?` placeholders written as PostgreSQL's $1, $2, ... (outside literals).
QByteArray numberedplaceholders(const QString& query)
{
    QString out;
    int n = 0;
    QChar quote;
    for (const QChar c : query) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// Qt's driver sends "PREPARE name AS <query>" as a simple query, which runs every statement in the
// text: a COMMIT in it would end the read-only transaction. The server's extended protocol prepares
// exactly one statement, so it says whether the text holds more than one.
QString pgsinglestatement(PGconn* conn, const QString& query)
{
    struct clearer {
        void operator()(PGresult* r) const { libpq().clear(r); }
    };
    const std::unique_ptr<PGresult, clearer> r(
        libpq().prepare(conn, "", numberedplaceholders(query).constData(), 0, nullptr));
    if (r && libpq().resultstatus(r.get()) == PGRES_COMMAND_OK)
        return {};
    QString why = QString::fromUtf8(r ? libpq().resulterrormessage(r.get()) : libpq().errormessage(conn)).trimmed();
    if (why.contains(QLatin1String("multiple commands")))
        return QStringLiteral("the query holds more than one statement; only one may run");
    return why.isEmpty() ? QStringLiteral("the server refused the query") : why;
}

} // namespace

PGconn* sqltableloader::of_pgconnection(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The driver declares the handle's type by libpq's struct name.
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    // Without the client's functions the connection could not be used at all.
    if (!libpqclient::of_get())
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

QString sqltableloader::of_errortext(const QSqlError& error)
{
    QString driver = trimmedsentence(error.driverText());
    // The server's text on one line, without its severities ("ERROR:  ", also after the client's
    // "connection ... failed: ") or a code in parentheses
    // some versions of Qt's driver add ("(57014)", or "()" when there is none).
    static const QRegularExpression severity(QStringLiteral("(^|(?<=: ))(ERROR|FATAL|PANIC):\\s+"));
    static const QRegularExpression code(QStringLiteral("\\s*\\(([0-9A-Z]{5})?\\)$"));
    QString database = trimmedsentence(error.databaseText().simplified().remove(code).remove(severity));
    if (database.isEmpty())
        return driver.isEmpty() ? QStringLiteral("unknown database error") : driver;
    // The PostgreSQL driver's own text only names its step ("QPSQL: Unable to create query").
    if (driver.isEmpty() || database.contains(driver) || driver.startsWith(QLatin1String("QPSQL: ")))
        return database;
    return driver + QStringLiteral(": ") + database;
}

QString sqltableloader::of_tablequery(const QSqlDatabase& db, const QString& as_table, QString* query)
{
    if (as_table.isEmpty())
        return QStringLiteral("no table name given");
    // The name is compared as a value; only a name the database itself holds goes into SQL.
    if (!db.tables(QSql::AllTables).contains(as_table)) {
        // The SQLite driver's list hides a fault (a locked database lists nothing): ask once more.
        if (db.driverName() == QLatin1String("QSQLITE")) {
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")))
                return of_errortext(probe.lastError());
        }
        return QStringLiteral("no table or view '%1'").arg(as_table);
    }
    QString quoted;
    if (quotesstandard(db)) {
        quoted = as_table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    } else {
        quoted = db.driver()->escapeIdentifier(as_table, QSqlDriver::TableName);
    }
    *query = QStringLiteral("SELECT * FROM ") + quoted;
    return {};
}

QString sqltableloader::matchcolumns(const rowappender& rows, const QSqlRecord& record, std::vector<int>* fields)
{
    fields->assign(static_cast<size_t>(rows.columncount()), -1);
    for (int c = 0; c < rows.columncount(); ++c) {
        const QString& name = rows.column(c).name;
        int& field = (*fields)[static_cast<size_t>(c)];
        for (int f = 0; f < record.count(); ++f) {
            if (record.fieldName(f).compare(name, Qt::CaseInsensitive) == 0)
                field = f;
        }
        if (field < 0)
            return QStringLiteral("missing column '%1'").arg(name);
    }
    return {};
}

QString sqltableloader::readrows(rowappender& rows, const QSqlDatabase& db, QSqlQuery& query,
                                 const std::vector<int>& fields)
{
    // Each value read once and stored typed, straight into the staged columns; on PostgreSQL the
    // usual values straight from the driver's result.
    pgrowreader native(of_pgconnection(db), fields);
    int row = 0;
    while (query.next()) {
        ++row;
        native.startrow(query, rows);
        for (int c = 0; c < rows.columncount(); ++c) {
            if (native.take(c, rows))
                continue;
            QString why = rows.value(c, query.value(fields[static_cast<size_t>(c)]), row);
            if (!why.isEmpty())
                return why;
        }
        rows.endrow();
    }
    if (query.lastError().isValid())
        return of_errortext(query.lastError());
    return {};
}

QString sqltableloader::of_load(rowappender& rows, const QSqlDatabase& db, const QString& as_query,
                                const QVariantList& bindings, const std::function<void()>& onfault)
{
    if (rows.columncount() == 0)
        return QStringLiteral("the data store has no table definition");
    if (as_query.trimmed().isEmpty())
        return QStringLiteral("the query is empty");
    QSqlQuery query(db);
    // Runs while the query still exists; an empty answer (success) passes through.
    const auto fault = [&onfault](const QString& why) {
        if (onfault && !why.isEmpty())
            onfault();
        return why;
    };
    query.setForwardOnly(true);
    if (!query.prepare(as_query))
        return fault(of_errortext(query.lastError()));
    for (const QVariant& b : bindings)
        query.addBindValue(b);
    if (!query.exec())
        return fault(of_errortext(query.lastError()));
    std::vector<int> fields;
    if (QString why = matchcolumns(rows, query.record(), &fields); !why.isEmpty())
        return fault(why);
    return fault(readrows(rows, db, query, fields));
}

QString sqltableloader::of_closedreason(const QSqlDatabase& db)
{
    if (db.isOpen())
        return {};
    if (db.lastError().isValid())
        return QStringLiteral("cannot connect: ") + of_errortext(db.lastError());
    return QStringLiteral("the connection is not open");
}

QString sqltableloader::of_connectiontext(const QSqlDatabase& db)
{
    QStringList parts{db.driverName()};
    if (!db.hostName().isEmpty())
        parts << QStringLiteral("host %1").arg(db.hostName());
    if (!db.userName().isEmpty())
        parts << QStringLiteral("user %1").arg(db.userName());
    // Connection options may carry a password ("password=..."): only the harmless ones are named.
    for (const QString& option : db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
        if (key == QLatin1String("host") || key == QLatin1String("port") || key == QLatin1String("dbname"))
            parts << option.trimmed();
    }
    return QStringLiteral("database '%1' (%2)").arg(db.databaseName(), parts.join(QStringLiteral(", ")));
}

QString sqltableloader::of_loadguarded(rowappender& rows, const QSqlDatabase& db, const QString& as_query,
                                       const QVariantList& bindings, int ai_timeout)
{
    if (QString why = of_closedreason(db); !why.isEmpty())
        return why;
    if (sqlite3* handle = sqlitesource::of_nativehandle(db)) {
        const sqlitesource::readonlyscope readonly(handle);
        QString statement;
        if (QString why = sqlitesource::of_checkquery(handle, as_query, &statement); !why.isEmpty())
            return why;
        return of_load(rows, db, statement, bindings);
    }
    if (db.driverName() != QLatin1String("QPSQL"))
        return of_load(rows, db, as_query, bindings);

    // The server itself refuses any write, and gives up on a query that takes too long.
    QSqlDatabase connection = db;
    if (!connection.transaction())
        return QStringLiteral("cannot start a read-only transaction (is one already open on this connection?): ") +
               of_errortext(connection.lastError());
    QString why;
    {
        QSqlQuery setup(connection);
        if (!setup.exec(QStringLiteral("SET TRANSACTION READ ONLY")) ||
            !setup.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(std::max(1, ai_timeout))))
            why = of_errortext(setup.lastError());
    }
    if (why.isEmpty()) {
        if (PGconn* conn = of_pgconnection(connection))
            why = pgsinglestatement(conn, as_query);
        else
            why = QStringLiteral("the PostgreSQL driver gives no native handle, so the query cannot be checked");
    }
    // Nothing was written; the rollback ends the transaction either way, before the driver frees its
    // statement (which an aborted transaction would refuse).
    bool ended = false;
    const auto end = [&connection, &ended] {
        if (!ended)
            connection.rollback();
        ended = true;
    };
    if (why.isEmpty())
        why = of_load(rows, connection, as_query, bindings, end);
    end();
    return why;
}

} // namespace zemexp

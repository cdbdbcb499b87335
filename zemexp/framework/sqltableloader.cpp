/*
 * Builds queries for whole tables and loads query results into an n_svc_ds, answering an empty
 * text on success and the reason otherwise. of_load collects the rows in a staging copy and hands
 * them to the store only after the last one has arrived without error. of_loadguarded wraps it
 * according to the driver: SQLite statements are checked and run within a read-only scope,
 * PostgreSQL ones run inside a read-only transaction with a time limit, and others go straight to
 * of_load.
 */
#include "sqltableloader.h"

#include <zemexp/framework/n_svc_ds.h>
#include <zemexp/framework/sqlitesource.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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

} // namespace

QString sqltableloader::of_errortext(const QSqlError& error)
{
    const QString driver = trimmedsentence(error.driverText());
    const QString database = trimmedsentence(error.databaseText());
    if (database.isEmpty())
        return driver.isEmpty() ? QStringLiteral("unknown database error") : driver;
    if (driver.isEmpty() || database.contains(driver))
        return database;
    // For example, "Unable to fetch row." and "no such table: t." are joined as "Unable to fetch
    // row: no such table: t".
    return driver + QStringLiteral(": ") + database;
}

// The text returned is the error, and `query` is written only on success. The table must exist at
// the time of the call, as its name is looked up in the database's own list.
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
        // A table named a"b ends up as "a""b" in the query, so the quote inside the name cannot
        // end the identifier early.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    } else {
        quoted = db.driver()->escapeIdentifier(as_table, QSqlDriver::TableName);
    }
    *query = QStringLiteral("SELECT * FROM ") + quoted;
    return {};
}

QString sqltableloader::of_load(n_svc_ds& store, const QSqlDatabase& db, const QString& as_query,
                                const QVariantList& bindings)
{
    if (store.m_columns.empty())
        return QStringLiteral("the data store has no table definition");
    if (as_query.trimmed().isEmpty())
        return QStringLiteral("the query is empty");
    const std::unique_ptr<n_svc_ds> staged = store.stagingcopy();
    {
        QSqlQuery query(db);
        // Rows are read once and in order, so the driver need not keep those already passed. This
        // has to be set before the query is prepared and run.
        query.setForwardOnly(true);
        if (!query.prepare(as_query))
            return of_errortext(query.lastError());
        for (const QVariant& b : bindings)
            query.addBindValue(b);
        if (!query.exec())
            return of_errortext(query.lastError());
        const QSqlRecord record = query.record();
        const auto& columns = store.m_columns;
        // source[c] is the result field that feeds store column c. For columns id and name, a
        // result with the fields NAME, ID and extra gives {1, 0}, and extra is ignored. If two
        // fields match a column, the later one wins. A missing column fails the load here, even
        // when the result has no rows.
        std::vector<int> source(columns.size(), -1);
        for (size_t c = 0; c < columns.size(); ++c) {
            for (int f = 0; f < record.count(); ++f) {
                if (record.fieldName(f).compare(columns[c].name, Qt::CaseInsensitive) == 0)
                    source[c] = f;
            }
            if (source[c] < 0)
                return QStringLiteral("missing column '%1'").arg(columns[c].name);
        }
        int row = 0;
        while (query.next()) {
            ++row;
            const int r = staged->insertrow();
            for (size_t c = 0; c < columns.size(); ++c) {
                const QString why = staged->stagevalue(r, static_cast<int>(c) + 1, query.value(source[c]), row);
                if (!why.isEmpty())
                    return why;
            }
        }
        // next() answers false at the end of the rows and also on a fault, so without this test a
        // result cut short would be adopted as complete.
        if (query.lastError().isValid())
            return of_errortext(query.lastError());
    }
    store.adoptrows(*staged);
    return {};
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
    // Gives, for example, "database 'stock' (QPSQL, host db1, user app, port=5432)"; an empty host
    // or user is left out.
    return QStringLiteral("database '%1' (%2)").arg(db.databaseName(), parts.join(QStringLiteral(", ")));
}

QString sqltableloader::of_loadguarded(n_svc_ds& store, const QSqlDatabase& db, const QString& as_query,
                                       const QVariantList& bindings, int ai_timeout)
{
    if (!db.isOpen())
        return db.lastError().isValid() ? of_errortext(db.lastError()) : QStringLiteral("the connection is not open");
    if (sqlite3* handle = sqlitesource::of_nativehandle(db)) {
        // The scope has to last until of_load returns, because the query runs inside it. What runs
        // is the statement handed back by of_checkquery, not as_query itself.
        const sqlitesource::readonlyscope readonly(handle);
        QString statement;
        if (QString why = sqlitesource::of_checkquery(handle, as_query, &statement); !why.isEmpty())
            return why;
        return of_load(store, db, statement, bindings);
    }
    if (db.driverName() != QLatin1String("QPSQL"))
        return of_load(store, db, as_query, bindings);

    // The server itself refuses any write, and gives up on a query that takes too long.
    QSqlDatabase connection = db;
    if (!connection.transaction())
        return QStringLiteral("cannot start a read-only transaction (is one already open on this connection?): ") +
               of_errortext(connection.lastError());
    QString why;
    {
        // Both settings must be in place before the load. SET LOCAL lasts only for this
        // transaction, so the connection's own timeout applies again afterwards. The limit is at
        // least 1 ms because PostgreSQL reads 0 as no limit.
        QSqlQuery setup(connection);
        if (!setup.exec(QStringLiteral("SET TRANSACTION READ ONLY")) ||
            !setup.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(std::max(1, ai_timeout))))
            why = of_errortext(setup.lastError());
    }
    if (why.isEmpty())
        why = of_load(store, connection, as_query, bindings);
    // Also needed after an error, since PostgreSQL refuses further statements in a failed
    // transaction until it is ended. The reason is already held in `why`, so the rollback cannot
    // replace it.
    connection.rollback(); // nothing was written; this ends the transaction either way
    return why;
}

} // namespace zemexp

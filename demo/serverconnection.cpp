/*
 * Opens one named Qt SQL connection from a driver name and an option string, and fills module
 * tables through it. The constructor does all the parsing and the opening and leaves any failure
 * in m_error; load() checks that before it queries. The other methods fetch the connection by
 * m_name from Qt's registry, so no QSqlDatabase is kept as a member.
 */
#include "serverconnection.h"

#include <zemexp/data/n_svc_ds.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

// The rows a role may see: a value bound to the placeholder, never pasted into the SQL.
const QString rolequery = QStringLiteral("SELECT m.* FROM modules m JOIN module_roles r ON r.node = m.node "
                                         "WHERE r.role = ?");

} // namespace

// The connection name is fixed, so only one object may exist at a time: a second would replace the
// first one's connection in Qt's registry.
serverconnection::serverconnection(const QString& as_driver, const QString& as_options)
    : m_name(QStringLiteral("zemexp-demo-server"))
{
    if (!QSqlDatabase::isDriverAvailable(as_driver)) {
        m_error = QStringLiteral("no Qt SQL driver '%1' (available: %2)")
                      .arg(as_driver, QSqlDatabase::drivers().join(QStringLiteral(", ")));
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(as_driver, m_name);
    QStringList rest;
    bool timeout = false;
    // key=value, or key='value with blanks'.
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*('((?:[^'\\\\]|\\\\.)*)'|\\S*)"));
    auto it = pair.globalMatch(as_options);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        // For dbname='my erp' group 2 holds the text with its quotes and group 3 the bare my erp;
        // for port=5432 group 3 is null and group 2 is taken.
        const QString value = m.captured(3).isNull() ? m.captured(2) : m.captured(3);
        if (key == QLatin1String("password")) {
            m_error = QStringLiteral("a password on the command line can be read by every user of this machine: "
                                     "give it through PGPASSWORD or ~/.pgpass instead");
            return;
        }
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else
            rest << key + QLatin1Char('=') + value;
        timeout = timeout || key == QLatin1String("connect_timeout");
    }
    // Whatever is left once the pairs are cut out is not an option: "host=db erp" leaves "erp" and
    // is refused.
    if (!QString(as_options).remove(pair).trimmed().isEmpty()) {
        m_error = QStringLiteral("connection options are key=value pairs, e.g. \"host=db.example dbname=erp\"");
        return;
    }
    // A server that does not answer must not hang the start for long.
    if (!timeout && as_driver == QLatin1String("QPSQL"))
        rest << QStringLiteral("connect_timeout=5");
    // Options without a setter of their own reach the driver joined, e.g.
    // "sslmode=require;connect_timeout=5".
    db.setConnectOptions(rest.join(QLatin1Char(';')));
    if (!db.open()) {
        QString why = db.lastError().databaseText().trimmed();
        if (why.isEmpty())
            why = db.lastError().driverText().trimmed();
        m_error = QStringLiteral("database '%1' (%2%3%4): cannot connect: %5")
                      .arg(db.databaseName(), as_driver,
                           db.hostName().isEmpty() ? QString() : QStringLiteral(", host ") + db.hostName(),
                           db.userName().isEmpty() ? QString() : QStringLiteral(", user ") + db.userName(),
                           why.simplified());
    }
}

serverconnection::~serverconnection()
{
    // The handle here is a temporary that is gone at the end of the statement; removeDatabase()
    // wants no copy of the connection still in use.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase serverconnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

int serverconnection::load(zemexp::n_svc_ds& table, const QString& role, QString* error) const
{
    if (!m_error.isEmpty()) {
        *error = m_error;
        return -1;
    }
    // Null, not empty, asks for the whole table: an empty role still goes through the query and
    // gets only the rows of that role.
    if (role.isNull())
        return table.of_importsql(database(), QStringLiteral("modules"), error);
    return table.of_importsqlquery(database(), rolequery, {role}, error);
}

void serverconnection::loadasync(zemexp::n_svc_ds& table, const QString& role) const
{
    if (role.isNull())
        table.of_importsqlasync(database(), QStringLiteral("modules"));
    else
        table.of_importsqlqueryasync(database(), rolequery, {role});
}

#include "sqlmodulewatcher.h"

#include <zemexp/import/sqlloadjob_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <zemexp/import/libpqclient_p.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace zemexp {

namespace {

// How long a reconnection's probe may take to reach the server.
constexpr int probetimeoutms = 5000;

// Why a PostgreSQL connection has ended, told without waiting on the server (which may be frozen):
// the client's own verdict, an end of the stream or an error on its socket; empty while it is open.
// Data waiting there (a notification) is left to the driver. None when it cannot be told this way
// (another driver).
std::optional<QString> pgclosed(const QSqlDatabase& db)
{
    PGconn* const conn = sqltableloader::of_pgconnection(db);
    if (!conn)
        return std::nullopt;
    const QString closed = QStringLiteral("the server closed the connection");
    if (libpq().status(conn) == CONNECTION_BAD) {
        const QString why = QString::fromUtf8(libpq().errormessage(conn)).trimmed();
        return why.isEmpty() ? closed : why;
    }
    const int fd = libpq().socket(conn);
    if (fd < 0)
        return closed;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return QString();
    if ((p.revents & (POLLERR | POLLNVAL)) != 0)
        return closed;
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    return ended ? closed : QString();
}

} // namespace

sqlmodulewatcher::sqlmodulewatcher(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &sqlmodulewatcher::reload);
    m_check.setInterval(5000);
    connect(&m_check, &QTimer::timeout, this, &sqlmodulewatcher::check);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &sqlmodulewatcher::reconnect);
}

void sqlmodulewatcher::of_setchecks(int ai_checkms, int ai_firstretryms)
{
    m_check.setInterval(std::max(10, ai_checkms));
    m_firstretry = m_nextretry = std::max(10, ai_firstretryms);
}

sqlmodulewatcher::~sqlmodulewatcher()
{
    of_stop();
}

void sqlmodulewatcher::of_setreloader(reloader reload)
{
    m_reload = std::move(reload);
    m_asyncreload = nullptr;
}

void sqlmodulewatcher::of_setasyncreloader(asyncreloader reload)
{
    m_asyncreload = std::move(reload);
    m_reload = nullptr;
}

int sqlmodulewatcher::of_listen(const QSqlDatabase& db, const QString& as_channel, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = sqltableloader::of_connectiontext(db) + QStringLiteral(": ") + why;
        return -1;
    };
    of_stop();
    QSqlDriver* driver = db.driver();
    if (!db.isOpen() || !driver)
        return fail(QStringLiteral("the connection is not open"));
    if (!driver->hasFeature(QSqlDriver::EventNotifications))
        return fail(QStringLiteral("the %1 driver cannot listen for notifications").arg(db.driverName()));
    if (as_channel.isEmpty())
        return fail(QStringLiteral("no notification channel given"));
    m_channel = as_channel;
    m_connection = db.connectionName();
    QString why;
    if (!subscribe(&why)) {
        m_channel.clear();
        return fail(why);
    }
    m_lost = false;
    m_check.start();
    return 1;
}

bool sqlmodulewatcher::subscribe(QString* error)
{
    QSqlDriver* driver = QSqlDatabase::database(m_connection, false).driver();
    if (!driver || !driver->subscribeToNotification(m_channel)) {
        *error = QStringLiteral("cannot listen on '%1': %2")
                     .arg(m_channel, driver ? sqltableloader::of_errortext(driver->lastError()) : QString());
        return false;
    }
    m_driver = driver;
    connect(driver, &QSqlDriver::notification, this, [this](const QString& name) { notified(name); });
    return true;
}

// A listening connection gives no sign when the server goes away: look at it now and then.
void sqlmodulewatcher::check()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString why;
    if (!db.isOpen()) {
        why = QStringLiteral("the connection is closed");
    } else if (std::optional<QString> closed = pgclosed(db)) {
        if (closed->isEmpty())
            return;
        why = std::move(*closed);
    } else {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")))
            return;
        why = sqltableloader::of_errortext(probe.lastError());
    }
    m_check.stop();
    if (m_driver)
        disconnect(m_driver, nullptr, this, nullptr);
    m_driver = nullptr;
    m_lost = true;
    m_nextretry = m_firstretry;
    m_retry.start(m_nextretry);
    Q_EMIT connectionlost(sqltableloader::of_connectiontext(db) + QStringLiteral(": connection lost: ") +
                          why.simplified());
}

// The server is reached from a thread of its own first: opening the listening connection again
// here waits on the server, which must answer by then.
void sqlmodulewatcher::reconnect()
{
    if (m_probe)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!sqlloadjob::of_runsapart(db)) {
        probed(true);
        return;
    }
    m_probe = sqlloadjob::of_probe(db, probetimeoutms);
    m_probe->of_whenended(this, [this, weak = std::weak_ptr<sqlloadjob>(m_probe)](sqlloadjob::outcome how) {
        const std::shared_ptr<sqlloadjob> job = weak.lock();
        if (job && job == m_probe)
            probed(how == sqlloadjob::outcome::done && job->of_error().isEmpty());
    });
}

void sqlmodulewatcher::probed(bool ab_reached)
{
    m_probe = nullptr;
    bool reached = ab_reached;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString why;
    if (reached) {
        db.close();
        reached = db.open() && subscribe(&why);
    }
    if (!reached) {
        m_nextretry = std::min(m_nextretry * 2, 30000);
        m_retry.start(m_nextretry);
        return;
    }
    m_lost = false;
    m_check.start();
    if (!m_timer.isActive())
        m_timer.start(); // what changed meanwhile
    // Last: its receivers may stop or delete this watcher.
    Q_EMIT reconnected();
}

void sqlmodulewatcher::of_stop()
{
    m_timer.stop();
    m_check.stop();
    m_retry.stop();
    if (const std::shared_ptr<sqlloadjob> probe = std::exchange(m_probe, nullptr))
        probe->of_abandon();
    ++m_reloadtoken; // a reload in flight ends unheard
    m_running = false;
    m_again = false;
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        static_cast<QSqlDriver*>(m_driver.data())->unsubscribeFromNotification(m_channel);
    }
    m_driver = nullptr;
    m_channel.clear();
    m_lost = false;
}

void sqlmodulewatcher::notified(const QString& name)
{
    if (name != m_channel)
        return;
    if (m_running) {
        m_again = true;
        return;
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void sqlmodulewatcher::reload()
{
    if (m_running) {
        m_again = true;
        return;
    }
    if (!m_reload && !m_asyncreload)
        return;
    m_running = true;
    ++m_reloads;
    const quint64 token = ++m_reloadtoken;
    if (m_reload) {
        reloadended(m_reload());
        return;
    }
    m_asyncreload([guard = QPointer<sqlmodulewatcher>(this), token](const QString& why) {
        if (guard && guard->m_running && guard->m_reloadtoken == token)
            guard->reloadended(why);
    });
}

void sqlmodulewatcher::reloadended(const QString& why)
{
    ++m_reloadtoken; // answered once
    m_running = false;
    // Before the signals: their receivers may delete this watcher.
    if (std::exchange(m_again, false))
        m_timer.start();
    if (why.isEmpty())
        Q_EMIT reloaded();
    else
        Q_EMIT reloadfailed(why);
}

} // namespace zemexp

#include "sqlmodulewatcher.h"

#include <zemexp/import/sqlloadjob_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <zemexp/import/libpqclient_p.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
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

// Bounds a call that waits on the server over the listening connection (LISTEN, UNLISTEN): the driver
// waits inside libpq with no limit. When the call has not returned within the time, the connection's
// socket is shut down, which ends libpq's wait at once and fails the call as on a lost connection.
class serverdeadline {
public:
    serverdeadline(const QSqlDatabase& db, int ai_milliseconds)
    {
        PGconn* const conn = sqltableloader::of_pgconnection(db);
        const int fd = conn ? libpq().socket(conn) : -1;
        if (fd < 0)
            return; // not a PostgreSQL connection: bound by its driver
        m_guard = std::thread([this, fd, ai_milliseconds] {
            std::unique_lock lock(m_mutex);
            if (!m_released.wait_for(lock, std::chrono::milliseconds(ai_milliseconds), [this] { return m_done; })) {
                ::shutdown(fd, SHUT_RDWR); // still libpq's: the call has not returned
                m_cut = true;
            }
        });
    }
    ~serverdeadline() { release(); }
    serverdeadline(const serverdeadline&) = delete;
    serverdeadline& operator=(const serverdeadline&) = delete;

    /// The call returned: true when its connection was cut first.
    bool release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
        if (m_guard.joinable())
            m_guard.join();
        return m_cut;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    bool m_cut = false;
    std::thread m_guard;
};

} // namespace

struct sqlmodulewatcher::Private {
    QPointer<QObject> m_driver; // the connection's QSqlDriver
    QString m_channel;
    reloader m_reload;
    asyncreloader m_asyncreload;
    quint64 m_reloadtoken = 0;           // tells the answer of the reload in flight from late ones
    std::shared_ptr<sqlloadjob> m_probe; // a reconnection's probe of the server, while in flight
    QTimer m_timer;
    QTimer m_check;
    QTimer m_retry;
    QString m_connection; // the connection's name, to open it again
    int m_timeout = defaulttimeout;
    int m_firstretry = 500;
    int m_nextretry = 500;
    bool m_lost = false;
    bool m_running = false;
    bool m_again = false;
    int m_reloads = 0;
};

sqlmodulewatcher::sqlmodulewatcher(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->m_timer.setSingleShot(true);
    d->m_timer.setInterval(50);
    connect(&d->m_timer, &QTimer::timeout, this, &sqlmodulewatcher::reload);
    d->m_check.setInterval(5000);
    connect(&d->m_check, &QTimer::timeout, this, &sqlmodulewatcher::check);
    d->m_retry.setSingleShot(true);
    connect(&d->m_retry, &QTimer::timeout, this, &sqlmodulewatcher::reconnect);
}

void sqlmodulewatcher::of_setchecks(int ai_checkms, int ai_firstretryms)
{
    d->m_check.setInterval(std::max(10, ai_checkms));
    d->m_firstretry = d->m_nextretry = std::max(10, ai_firstretryms);
}

void sqlmodulewatcher::of_settimeout(int ai_milliseconds)
{
    d->m_timeout = std::max(1, ai_milliseconds);
}

int sqlmodulewatcher::of_gettimeout() const
{
    return d->m_timeout;
}

QString sqlmodulewatcher::notanswered() const
{
    return QStringLiteral("no answer from the server within %1 ms; the connection was closed").arg(d->m_timeout);
}

sqlmodulewatcher::~sqlmodulewatcher()
{
    of_stop();
}

void sqlmodulewatcher::of_setreloader(reloader reload)
{
    d->m_reload = std::move(reload);
    d->m_asyncreload = nullptr;
}

void sqlmodulewatcher::of_setasyncreloader(asyncreloader reload)
{
    d->m_asyncreload = std::move(reload);
    d->m_reload = nullptr;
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
    d->m_channel = as_channel;
    d->m_connection = db.connectionName();
    QString why;
    if (!subscribe(&why)) {
        d->m_channel.clear();
        return fail(why);
    }
    d->m_lost = false;
    d->m_check.start();
    return 1;
}

bool sqlmodulewatcher::subscribe(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(d->m_connection, false);
    QSqlDriver* driver = db.driver();
    serverdeadline deadline(db, d->m_timeout);
    const bool subscribed = driver && driver->subscribeToNotification(d->m_channel);
    if (deadline.release()) {
        db.close(); // cut: of no use any more, and its driver would watch a closed socket
        *error = QStringLiteral("cannot listen on '%1': %2").arg(d->m_channel, notanswered());
        return false;
    }
    if (!subscribed) {
        *error = QStringLiteral("cannot listen on '%1': %2")
                     .arg(d->m_channel, driver ? sqltableloader::of_errortext(driver->lastError()) : QString());
        return false;
    }
    d->m_driver = driver;
    connect(driver, &QSqlDriver::notification, this, [this](const QString& name) { notified(name); });
    return true;
}

// A listening connection gives no sign when the server goes away: look at it now and then.
void sqlmodulewatcher::check()
{
    QSqlDatabase db = QSqlDatabase::database(d->m_connection, false);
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
    d->m_check.stop();
    if (d->m_driver)
        disconnect(d->m_driver, nullptr, this, nullptr);
    d->m_driver = nullptr;
    d->m_lost = true;
    d->m_nextretry = d->m_firstretry;
    d->m_retry.start(d->m_nextretry);
    Q_EMIT connectionlost(sqltableloader::of_connectiontext(db) + QStringLiteral(": connection lost: ") +
                          why.simplified());
}

// The server is reached from a thread of its own first: opening the listening connection again
// here waits on the server, which must answer by then.
void sqlmodulewatcher::reconnect()
{
    if (d->m_probe)
        return;
    QSqlDatabase db = QSqlDatabase::database(d->m_connection, false);
    if (!sqlloadjob::of_runsapart(db)) {
        probed(true);
        return;
    }
    d->m_probe = sqlloadjob::of_probe(db, probetimeoutms);
    d->m_probe->of_whenended(this, [this, weak = std::weak_ptr<sqlloadjob>(d->m_probe)](sqlloadjob::outcome how) {
        const std::shared_ptr<sqlloadjob> job = weak.lock();
        if (job && job == d->m_probe)
            probed(how == sqlloadjob::outcome::done && job->of_error().isEmpty());
    });
}

void sqlmodulewatcher::probed(bool ab_reached)
{
    d->m_probe = nullptr;
    bool reached = ab_reached;
    QSqlDatabase db = QSqlDatabase::database(d->m_connection, false);
    QString why;
    if (reached) {
        db.close();
        reached = db.open() && subscribe(&why);
    }
    if (!reached) {
        d->m_nextretry = std::min(d->m_nextretry * 2, 30000);
        d->m_retry.start(d->m_nextretry);
        return;
    }
    d->m_lost = false;
    d->m_check.start();
    if (!d->m_timer.isActive())
        d->m_timer.start(); // what changed meanwhile
    // Last: its receivers may stop or delete this watcher.
    Q_EMIT reconnected();
}

void sqlmodulewatcher::of_stop()
{
    d->m_timer.stop();
    d->m_check.stop();
    d->m_retry.stop();
    if (const std::shared_ptr<sqlloadjob> probe = std::exchange(d->m_probe, nullptr))
        probe->of_abandon();
    ++d->m_reloadtoken; // a reload in flight ends unheard
    d->m_running = false;
    d->m_again = false;
    if (d->m_driver) {
        disconnect(d->m_driver, nullptr, this, nullptr);
        QSqlDatabase db = QSqlDatabase::database(d->m_connection, false);
        serverdeadline deadline(db, d->m_timeout);
        static_cast<QSqlDriver*>(d->m_driver.data())->unsubscribeFromNotification(d->m_channel);
        if (deadline.release() && db.driver() == d->m_driver)
            db.close();
    }
    d->m_driver = nullptr;
    d->m_channel.clear();
    d->m_lost = false;
}

void sqlmodulewatcher::notified(const QString& name)
{
    if (name != d->m_channel)
        return;
    if (d->m_running) {
        d->m_again = true;
        return;
    }
    if (!d->m_timer.isActive())
        d->m_timer.start();
}

void sqlmodulewatcher::reload()
{
    if (d->m_running) {
        d->m_again = true;
        return;
    }
    if (!d->m_reload && !d->m_asyncreload)
        return;
    d->m_running = true;
    ++d->m_reloads;
    const quint64 token = ++d->m_reloadtoken;
    if (d->m_reload) {
        reloadended(d->m_reload());
        return;
    }
    d->m_asyncreload([guard = QPointer<sqlmodulewatcher>(this), token](const QString& why) {
        if (guard && guard->d->m_running && guard->d->m_reloadtoken == token)
            guard->reloadended(why);
    });
}

void sqlmodulewatcher::reloadended(const QString& why)
{
    ++d->m_reloadtoken; // answered once
    d->m_running = false;
    // Before the signals: their receivers may delete this watcher.
    if (std::exchange(d->m_again, false))
        d->m_timer.start();
    if (why.isEmpty())
        Q_EMIT reloaded();
    else
        Q_EMIT reloadfailed(why);
}

bool sqlmodulewatcher::of_islistening() const
{
    return !d->m_channel.isEmpty() && d->m_driver;
}

bool sqlmodulewatcher::of_isreloading() const
{
    return d->m_running;
}

void sqlmodulewatcher::of_setdelay(int ai_milliseconds)
{
    d->m_timer.setInterval(ai_milliseconds);
}

int sqlmodulewatcher::of_reloadcount() const
{
    return d->m_reloads;
}

bool sqlmodulewatcher::of_isconnected() const
{
    return !d->m_lost;
}

} // namespace zemexp

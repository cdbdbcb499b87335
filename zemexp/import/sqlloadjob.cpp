#include "sqlloadjob_p.h"

#include <zemexp/data/rowappender_p.h>
#include <zemexp/import/sqltableloader_p.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>

#include <zemexp/import/libpqclient_p.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace zemexp {

namespace {

// The jobs whose threads still run. Never destroyed: a thread that outlives the application (still
// connecting to a server that does not answer) must not find it gone.
struct jobregistry {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<sqlloadjob*> running;
};
jobregistry& registry()
{
    static jobregistry* const jobs = new jobregistry; // NOLINT(cppcoreguidelines-owning-memory): lives as long as the process
    return *jobs;
}

// At exit, loads still running are given up and waited for a little; a thread still connecting then
// ends on its own (its connection timeout) or with the process.
constexpr int exitwaitms = 3000;

// The connection of the load this thread runs, while it is open.
thread_local PGconn* tl_connection = nullptr;

// Once a load's connection is gone (cut when the load was given up, or ended by the server), the
// driver warns as it cleans up after it ("Unable to free statement: no connection to the server"),
// possibly long after the caller moved on. The load's own message already says what happened, so
// such warnings of a worker thread are dropped; every other message goes where it went before.
std::atomic<QtMessageHandler> previoushandler{nullptr};
void quietonbrokenconnection(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (tl_connection && type == QtWarningMsg && libpq().status(tl_connection) == CONNECTION_BAD)
        return;
    if (const QtMessageHandler previous = previoushandler.load())
        previous(type, context, message);
    else // only in the instant while the handler is being installed
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// A connection of the worker's own, kept out of Qt's list of named connections: nothing else can
// reach, close or remove it while the worker uses it (a host's clean-up that closes every named
// connection, say).
class ownconnection : public QSqlDatabase {
public:
    explicit ownconnection(const QString& as_driver) : QSqlDatabase(as_driver) {}
};

// libpq's connection timeout is in whole seconds, 2 at least.
QString withconnecttimeout(const QString& options, int ai_timeout)
{
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (option.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("connect_timeout"))
            return options; // the host's own choice
    }
    const int seconds = std::max(2, (ai_timeout + 999) / 1000);
    const QString ours = QStringLiteral("connect_timeout=%1").arg(seconds);
    return options.trimmed().isEmpty() ? ours : options + QLatin1Char(';') + ours;
}

} // namespace

bool sqlloadjob::of_runsapart(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

sqlloadjob::sqlloadjob(const QSqlDatabase& db, const n_svc_ds* definition, request what)
    : m_parameters{db.driverName(), db.databaseName(), db.userName(),
                   db.password(),   db.hostName(),     withconnecttimeout(db.connectOptions(), what.timeout),
                   db.port()},
      m_request(std::move(what)), m_deadline(std::max(1, m_request.timeout)),
      m_rows(definition ? std::make_unique<rowappender>(*definition) : nullptr)
{
}

sqlloadjob::~sqlloadjob() = default;

std::shared_ptr<sqlloadjob> sqlloadjob::of_start(const QSqlDatabase& db, const n_svc_ds& definition, request what)
{
    return start(std::shared_ptr<sqlloadjob>(new sqlloadjob(db, &definition, std::move(what))));
}

std::shared_ptr<sqlloadjob> sqlloadjob::of_probe(const QSqlDatabase& db, int ai_timeout)
{
    request none;
    none.timeout = ai_timeout;
    return start(std::shared_ptr<sqlloadjob>(new sqlloadjob(db, nullptr, std::move(none))));
}

std::shared_ptr<sqlloadjob> sqlloadjob::start(std::shared_ptr<sqlloadjob> job)
{
    static std::once_flag once;
    std::call_once(once, [] {
        qAddPostRoutine([] { of_abandonall(exitwaitms); });
        previoushandler.store(qInstallMessageHandler(quietonbrokenconnection));
    });
    {
        jobregistry& jobs = registry();
        const std::lock_guard lock(jobs.mutex);
        jobs.running.push_back(job.get());
    }
    // The thread keeps the job alive; whoever lets go of it last frees it.
    std::thread([job] {
        job->run();
        jobregistry& jobs = registry();
        const std::lock_guard lock(jobs.mutex);
        jobs.running.erase(std::find(jobs.running.begin(), jobs.running.end(), job.get()));
        jobs.ended.notify_all();
    }).detach();
    return job;
}

int sqlloadjob::of_abandonall(int ai_milliseconds)
{
    {
        jobregistry& jobs = registry();
        const std::lock_guard lock(jobs.mutex);
        for (sqlloadjob* job : jobs.running)
            job->of_abandon();
    }
    return of_waitall(ai_milliseconds);
}

int sqlloadjob::of_waitall(int ai_milliseconds)
{
    jobregistry& jobs = registry();
    std::unique_lock lock(jobs.mutex);
    jobs.ended.wait_for(lock, std::chrono::milliseconds(std::max(0, ai_milliseconds)),
                        [&jobs] { return jobs.running.empty(); });
    return static_cast<int>(jobs.running.size());
}

void sqlloadjob::run()
{
    finish(load());
}

QString sqlloadjob::load()
{
    ownconnection db(m_parameters.driver);
    db.setDatabaseName(m_parameters.database);
    db.setUserName(m_parameters.user);
    db.setPassword(m_parameters.password);
    db.setHostName(m_parameters.host);
    db.setPort(m_parameters.port);
    db.setConnectOptions(m_parameters.options);
    if (!db.open())
        return QStringLiteral("cannot connect: ") + sqltableloader::of_errortext(db.lastError());
    PGconn* const conn = sqltableloader::of_pgconnection(db);
    if (!publishsocket(conn ? libpq().socket(conn) : -1)) {
        db.close();
        return QStringLiteral("given up");
    }
    tl_connection = conn;
    // The server's notices (a warning as it shuts down) would go to stderr; the load's message says
    // what matters.
    if (conn)
        libpq().setnoticeprocessor(
            conn, [](void*, const char*) {}, nullptr);
    QString why;
    if (m_rows) { // a probe has its answer: the server answered
        QString query = m_request.query;
        if (!m_request.table.isEmpty())
            why = sqltableloader::of_tablequery(db, m_request.table, &query);
        if (why.isEmpty()) {
            // The server ends a slow query shortly before the caller stops waiting, so that it is told
            // as a statement timeout rather than as a server that does not answer.
            const qint64 left = m_deadline.remainingTime();
            const qint64 statement = std::max<qint64>(1, left - std::min<qint64>(200, left / 5));
            why = sqltableloader::of_loadguarded(*m_rows, db, query, m_request.bindings,
                                                 static_cast<int>(std::min<qint64>(statement, INT_MAX)));
            if (why.contains(QLatin1String("statement timeout")))
                why = QStringLiteral("the query took longer than the timeout of %1 ms and was ended by the "
                                     "server's statement timeout")
                          .arg(m_request.timeout);
        }
    }
    publishsocket(-1); // before the socket closes: its number may be reused
    db.close();
    tl_connection = nullptr;
    return why;
}

bool sqlloadjob::publishsocket(int fd)
{
    const std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return false;
    m_socket = fd;
    return true;
}

void sqlloadjob::finish(const QString& why)
{
    const std::lock_guard lock(m_mutex);
    m_error = why;
    m_done = true;
    // Posting is safe from any thread; the receiver is alive, as giving up (which it does before it
    // goes away) clears it under this lock.
    if (!m_abandoned && m_receiver && m_whendone)
        QMetaObject::invokeMethod(m_receiver, std::move(m_whendone), Qt::QueuedConnection);
    m_whendone = {};
    m_changed.notify_all();
}

bool sqlloadjob::of_wait()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, m_deadline.deadline<std::chrono::steady_clock>(), [this] { return m_done; });
}

void sqlloadjob::whendone(QObject* receiver, std::function<void()> done)
{
    const std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return;
    if (m_done) {
        QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
        return;
    }
    m_receiver = receiver;
    m_whendone = std::move(done);
}

void sqlloadjob::of_whenended(QObject* receiver, std::function<void(outcome)> ended)
{
    // Shared by the two ways the wait ends: the first to come takes the call.
    struct pending {
        std::function<void(outcome)> call;
        QMetaObject::Connection guard;
    };
    const auto state = std::make_shared<pending>();
    state->call = std::move(ended);
    const std::weak_ptr<sqlloadjob> weak = weak_from_this();
    // The worker posts to the receiver when done, so it must not find it gone.
    state->guard = QObject::connect(receiver, &QObject::destroyed, [weak] {
        if (const std::shared_ptr<sqlloadjob> job = weak.lock())
            job->of_abandon();
    });
    const auto end = [state, weak] {
        QObject::disconnect(state->guard);
        const std::function<void(outcome)> call = std::exchange(state->call, nullptr);
        const std::shared_ptr<sqlloadjob> job = weak.lock();
        if (!call || !job)
            return;
        // Nothing of the receiver is touched after the call: it may delete the receiver.
        if (const std::optional<outcome> how = job->settle())
            call(*how);
    };
    // The posted call keeps the job until it runs, also when its caller let go of it meanwhile.
    whendone(receiver, [end, self = shared_from_this()] { end(); });
    // A precise timer never fires early, so the deadline has passed when it does.
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, m_deadline.remainingTime())), Qt::PreciseTimer,
                       receiver, end);
}

std::optional<sqlloadjob::outcome> sqlloadjob::settle()
{
    std::function<void()> dropped;
    const std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return std::nullopt;
    if (m_done)
        return outcome::done;
    dropped = giveuplocked();
    return outcome::timedout;
}

void sqlloadjob::of_abandon()
{
    std::function<void()> dropped;
    const std::lock_guard lock(m_mutex);
    dropped = giveuplocked();
}

std::function<void()> sqlloadjob::giveuplocked()
{
    m_abandoned = true;
    m_receiver = nullptr;
    // Ends a wait for the server inside libpq at once; the thread then fails and cleans up. The
    // descriptor is still the connection's: the thread clears it under this lock before closing it.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    return std::exchange(m_whendone, nullptr);
}

QString sqlloadjob::of_error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace zemexp

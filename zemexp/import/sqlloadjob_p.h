#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QSqlDatabase;

namespace zemexp {

class n_svc_ds;
class rowappender;

/// One module-table load from a database server, run on a thread of its own over a connection of its
/// own (made from the host's connection parameters): a server that stops answering holds up that
/// thread, never the caller's. The caller waits as long as it chooses, or is called back once when the
/// load is done or its deadline passes. Giving a load up discards what it read and cuts its
/// connection (the socket is shut down, which ends the wait inside the client library at once); a
/// thread still connecting ends by the connection timeout it was given.
class sqlloadjob : public std::enable_shared_from_this<sqlloadjob> {
public:
    /// What to read: a table the database reports (`table` set), or `query` with `bindings`.
    struct request {
        QString table;
        QString query;
        QVariantList bindings;
        int timeout = 5000; // the whole load, connecting included, in milliseconds
    };

    /// True for connections whose loads run apart: the PostgreSQL driver, which waits inside libpq
    /// with no limit of its own.
    static bool of_runsapart(const QSqlDatabase& db);
    /// Starts loading `what` from the server `db` connects to, into rows for the columns `definition`
    /// has now.
    static std::shared_ptr<sqlloadjob> of_start(const QSqlDatabase& db, const n_svc_ds& definition, request what);
    /// Only connects to the server `db` connects to (and disconnects): whether it answers, within
    /// `ai_timeout` milliseconds.
    static std::shared_ptr<sqlloadjob> of_probe(const QSqlDatabase& db, int ai_timeout);
    /// Gives up every load still running and waits at most `ai_milliseconds` for their threads to end.
    /// Returns how many still run.
    static int of_abandonall(int ai_milliseconds);
    /// Waits at most `ai_milliseconds` for loads already given up to end. Returns how many still run.
    static int of_waitall(int ai_milliseconds);

    sqlloadjob(const sqlloadjob&) = delete;
    sqlloadjob& operator=(const sqlloadjob&) = delete;
    ~sqlloadjob();

    /// How a load ended for its caller.
    enum class outcome {
        done,    // read or failed: `of_error` says which
        timedout // its deadline passed first, and it was given up then
    };

    /// Waits until the load is done or its deadline passes. True when it is done.
    bool of_wait();
    /// Calls `ended` once, on `receiver`'s thread, whichever comes first: the load is done, or its
    /// deadline passes (the load is then given up before the call). Never once the load was given up
    /// otherwise, nor once `receiver` is gone: a receiver that goes away gives the load up.
    void of_whenended(QObject* receiver, std::function<void(outcome)> ended);
    /// Gives the load up: nothing it read is used, and its connection is cut.
    void of_abandon();
    /// Once done: empty when the rows were read, else why not.
    [[nodiscard]] QString of_error() const;
    /// The time the load was given, in milliseconds.
    [[nodiscard]] int of_timeout() const { return m_request.timeout; }
    /// Once done without an error: the rows read, for the caller to commit to its store.
    [[nodiscard]] rowappender& of_rows() { return *m_rows; }

private:
    struct connectionparameters {
        QString driver, database, user, password, host, options;
        int port = -1;
    };
    sqlloadjob(const QSqlDatabase& db, const n_svc_ds* definition, request what);
    static std::shared_ptr<sqlloadjob> start(std::shared_ptr<sqlloadjob> job);
    void run();
    QString load();
    void finish(const QString& why);
    bool publishsocket(int fd);
    /// Runs `done` on `receiver`'s thread once the load is done, unless it was given up before
    /// (`receiver` must outlive the job or give it up before it goes away).
    void whendone(QObject* receiver, std::function<void()> done);
    /// For a caller whose wait ended: `done` when the load is done, else gives it up and answers
    /// `timedout`; nothing when it was given up before. One step, so a load that ends just then is
    /// either read or given up, never both.
    std::optional<outcome> settle();
    /// Gives the load up; `m_mutex` is held. Returns what was to run when done, to be freed unlocked.
    [[nodiscard]] std::function<void()> giveuplocked();

    const connectionparameters m_parameters;
    const request m_request;
    const QDeadlineTimer m_deadline;
    std::unique_ptr<rowappender> m_rows; // the worker's until done, the caller's afterwards; none for a probe

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_abandoned = false;
    int m_socket = -1; // the worker's connection socket while it may be shut down
    QString m_error;
    QObject* m_receiver = nullptr;
    std::function<void()> m_whendone;
};

} // namespace zemexp

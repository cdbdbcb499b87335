#pragma once

#include <zemexp/zemexp_export.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSqlDatabase;

namespace zemexp {

/// Watches a database server for changes of a module table: it LISTENs on a notification channel
/// through the Qt driver (PostgreSQL's NOTIFY, sent by a trigger on the table) and runs the host's
/// reload when one arrives. Reloads are coalesced: a burst of notifications gives one reload, never
/// more than one runs at a time, and notifications that arrive while one runs give exactly one more.
/// Everything happens on the thread of the connection (the GUI thread). Nothing it does itself waits
/// on the server for longer than `of_gettimeout()`: the connection check looks at the connection's
/// socket, a reconnection first reaches the server from a thread of its own, and starting or stopping
/// to listen (a statement on the listening connection) is bounded by the timeout. An asynchronous reload (`of_setasyncreloader`, e.g.
/// over `n_svc_ds::of_importsqlqueryasync`) keeps the event loop running while the table loads, so a
/// server that stops answering never holds up the user.
class ZEMEXP_EXPORT sqlmodulewatcher : public QObject {
    Q_OBJECT
public:
    /// The reload: loads the table again and answers an empty text, or what went wrong.
    using reloader = std::function<QString()>;

    explicit sqlmodulewatcher(QObject* parent = nullptr);
    ~sqlmodulewatcher() override;

    /// Starts listening on `as_channel` of the open connection `db` (its driver must support
    /// notifications). Returns 1, or −1 with the reason in `error`.
    int of_listen(const QSqlDatabase& db, const QString& as_channel, QString* error = nullptr);
    /// Stops listening (the destructor too).
    void of_stop();
    /// The longest `of_listen`, `of_stop` and the destructor wait for the server to answer on the
    /// listening connection, in milliseconds (default 5000, 1 at least). A server that has not
    /// answered by then (frozen, or the network cut) has that connection cut and closed: `of_listen`
    /// answers −1 saying so, and the host opens the connection again to listen once more.
    void of_settimeout(int ai_milliseconds);
    [[nodiscard]] int of_gettimeout() const;
    static constexpr int defaulttimeout = 5000;
    [[nodiscard]] bool of_islistening() const;
    /// Told how a reload went: an empty text, or what went wrong.
    using reloaddone = std::function<void(const QString& message)>;
    /// A reload that does not block: it starts loading and calls `done` once, later, on this thread.
    using asyncreloader = std::function<void(reloaddone done)>;

    /// What runs for a change, waiting for the table (it blocks the thread while it runs).
    void of_setreloader(reloader reload);
    /// What runs for a change without waiting; replaces a reloader set before.
    void of_setasyncreloader(asyncreloader reload);
    /// True while a reload runs.
    [[nodiscard]] bool of_isreloading() const;
    /// How long to wait after a notification for more to gather into one reload (default 50 ms).
    void of_setdelay(int ai_milliseconds);
    /// Reloads run so far.
    [[nodiscard]] int of_reloadcount() const;
    /// How often the connection is checked while listening (default 5000 ms), and the first wait
    /// before reconnecting a lost one (default 500 ms; doubled after each failed try, at most 30 s).
    void of_setchecks(int ai_checkms, int ai_firstretryms);
    /// False from a lost connection until it is back.
    [[nodiscard]] bool of_isconnected() const;

Q_SIGNALS:
    /// A reload succeeded: the host refreshes its explorer from the new table.
    void reloaded();
    /// A reload failed; the host keeps its current table and may show `message`.
    void reloadfailed(const QString& message);
    /// The connection was lost (said once): the host keeps working with its last table, and the
    /// watcher reconnects with growing waits.
    void connectionlost(const QString& message);
    /// The connection is back and listening again; a reload follows, so changes made meanwhile show.
    void reconnected();

private:
    void notified(const QString& name);
    void reload();
    void reloadended(const QString& why);
    void check();
    void reconnect();
    /// A reconnection's probe ended: whether the server was reached.
    void probed(bool ab_reached);
    bool subscribe(QString* error);
    [[nodiscard]] QString notanswered() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

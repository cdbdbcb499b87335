#pragma once

#include <zemexp/zemexp_export.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QSqlDatabase;

namespace zemexp {

/// Watches a database server for changes of a module table: it LISTENs on a notification channel
/// through the Qt driver (PostgreSQL's NOTIFY, sent by a trigger on the table) and runs the host's
/// reload when one arrives. Reloads are coalesced: a burst of notifications gives one reload, never
/// more than one runs at a time, and notifications that arrive while one runs give exactly one more.
/// Everything happens on the thread of the connection (the GUI thread).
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
    /// Stops listening.
    void of_stop();
    [[nodiscard]] bool of_islistening() const { return !m_channel.isEmpty() && m_driver; }
    /// What runs for a change.
    void of_setreloader(reloader reload) { m_reload = std::move(reload); }
    /// How long to wait after a notification for more to gather into one reload (default 50 ms).
    void of_setdelay(int ai_milliseconds) { m_timer.setInterval(ai_milliseconds); }
    /// Reloads run so far.
    [[nodiscard]] int of_reloadcount() const { return m_reloads; }

Q_SIGNALS:
    /// A reload succeeded: the host refreshes its explorer from the new table.
    void reloaded();
    /// A reload failed; the host keeps its current table and may show `message`.
    void reloadfailed(const QString& message);

private:
    void notified(const QString& name);
    void reload();

    QPointer<QObject> m_driver; // the connection's QSqlDriver
    QString m_channel;
    reloader m_reload;
    QTimer m_timer;
    bool m_running = false;
    bool m_again = false;
    int m_reloads = 0;
};

} // namespace zemexp

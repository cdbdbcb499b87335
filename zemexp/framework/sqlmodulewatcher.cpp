/*
 * Keeps a named database connection subscribed to a notification channel and turns notifications
 * into calls of the host's reload function. Three timers carry the work: one gathers notifications
 * before a reload, one probes the connection at intervals, and one spaces the attempts to
 * reconnect after a probe fails. Probing and retrying alternate, each starting the other, while
 * the channel name is kept so that reconnecting can subscribe again. of_stop ends all three and
 * also runs first in of_listen, so earlier listening ends even if the new call fails.
 */
#include "sqlmodulewatcher.h"

#include <zemexp/framework/sqltableloader.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace zemexp {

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
    // Connected only once subscribing has succeeded, so failed retries leave no extra connection
    // that would call notified twice for one notification.
    connect(driver, &QSqlDriver::notification, this, [this](const QString& name) { notified(name); });
    return true;
}

// A listening connection gives no sign when the server goes away: ask it now and then.
void sqlmodulewatcher::check()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery probe(db);
    if (db.isOpen() && probe.exec(QStringLiteral("SELECT 1")))
        return;
    const QString why = sqltableloader::of_errortext(probe.lastError());
    m_check.stop();
    if (m_driver)
        disconnect(m_driver, nullptr, this, nullptr);
    // The channel stays set for the next subscribe, while the null driver makes of_islistening
    // answer false.
    m_driver = nullptr;
    m_lost = true;
    m_nextretry = m_firstretry;
    m_retry.start(m_nextretry);
    Q_EMIT connectionlost(sqltableloader::of_connectiontext(db) + QStringLiteral(": connection lost: ") + why);
}

void sqlmodulewatcher::reconnect()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    QString why;
    if (!db.open() || !subscribe(&why)) {
        // The wait doubles after each failure up to 30 s: from a first wait of 1000 ms, attempts
        // follow after 1, 2, 4, 8, 16 and then 30 seconds.
        m_nextretry = std::min(m_nextretry * 2, 30000);
        m_retry.start(m_nextretry);
        return;
    }
    m_lost = false;
    m_check.start();
    Q_EMIT reconnected();
    // Notifications sent while the connection was down are not delivered later, so a reload is due
    // even without one.
    if (!m_timer.isActive())
        m_timer.start(); // what changed meanwhile
}

void sqlmodulewatcher::of_stop()
{
    m_timer.stop();
    m_check.stop();
    m_retry.stop();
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
    // A running timer is not restarted, so a steady stream cannot put the reload off: with a delay
    // of 50 ms, notifications at 0, 20 and 40 ms give one reload about 50 ms after the first.
    if (!m_timer.isActive())
        m_timer.start();
}

void sqlmodulewatcher::reload()
{
    if (!m_reload)
        return;
    // If the reload function lets events run, notified can be entered meanwhile; this flag makes
    // it record them in m_again instead of starting the timer.
    m_running = true;
    ++m_reloads;
    const QString why = m_reload();
    m_running = false;
    if (why.isEmpty())
        Q_EMIT reloaded();
    else
        Q_EMIT reloadfailed(why);
    if (m_again) {
        m_again = false;
        m_timer.start();
    }
}

} // namespace zemexp

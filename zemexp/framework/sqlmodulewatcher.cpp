#include "sqlmodulewatcher.h"

#include <zemexp/framework/sqltableloader.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

namespace zemexp {

sqlmodulewatcher::sqlmodulewatcher(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &sqlmodulewatcher::reload);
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
    if (!driver->subscribeToNotification(as_channel))
        return fail(QStringLiteral("cannot listen on '%1': %2").arg(as_channel, sqltableloader::of_errortext(driver->lastError())));
    m_driver = driver;
    m_channel = as_channel;
    connect(driver, &QSqlDriver::notification, this, [this](const QString& name) { notified(name); });
    return 1;
}

void sqlmodulewatcher::of_stop()
{
    m_timer.stop();
    if (m_driver) {
        disconnect(m_driver, nullptr, this, nullptr);
        static_cast<QSqlDriver*>(m_driver.data())->unsubscribeFromNotification(m_channel);
    }
    m_driver = nullptr;
    m_channel.clear();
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
    if (!m_reload)
        return;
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

#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace zemexp {
class n_svc_ds;
}

/// The demo's connection to a database server: a Qt driver name and "key=value" options as PostgreSQL
/// writes them ("host=db.example dbname=erp user=clerk"). A password is never taken from the command
/// line, where every user of the machine can read it: the driver's own means serve (PGPASSWORD,
/// ~/.pgpass for PostgreSQL).
class serverconnection {
public:
    serverconnection(const QString& as_driver, const QString& as_options);
    ~serverconnection();
    serverconnection(const serverconnection&) = delete;
    serverconnection& operator=(const serverconnection&) = delete;

    /// Empty when the connection is open; else one line saying why (never the password).
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] QSqlDatabase database() const;
    /// Loads the table "modules", or only the rows `role` may see (through "module_roles").
    int load(zemexp::n_svc_ds& table, const QString& role, QString* error) const;
    /// The same without waiting: `table` signals `sqlimported` when it is done.
    void loadasync(zemexp::n_svc_ds& table, const QString& role) const;

private:
    QString m_name;
    QString m_error;
};

#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class QSqlDatabase;

namespace zemexp {

class n_svc_ds;
class sqlloadjob;

/// A store's imports over a connection the host opened: where each runs (a server's on a thread of
/// its own, see `sqlloadjob`; any other at once on the host's connection), how long a server's may
/// take, and the asynchronous one in flight. The store makes one on its first SQL import and keeps
/// it as long as it lives; the importer gives up its load in flight when it goes.
class sqlimporter {
public:
    /// What to read: a table the database reports (`table`), or a query with its bindings.
    struct source {
        bool table = false;
        QString text;
        QVariantList bindings;
    };

    explicit sqlimporter(n_svc_ds& store);
    ~sqlimporter();
    sqlimporter(const sqlimporter&) = delete;
    sqlimporter& operator=(const sqlimporter&) = delete;

    /// Replaces the store's rows by those of `what`, waiting at most the timeout for a server.
    /// 1, or −1 with the reason after the connection's name in `error`.
    int of_import(const QSqlDatabase& db, const source& what, QString* error);
    /// `of_import` without waiting; the store's `sqlimported` tells how it ended.
    void of_importasync(const QSqlDatabase& db, const source& what);
    /// True while an asynchronous load runs.
    [[nodiscard]] bool of_isimporting() const { return m_job != nullptr; }
    /// The longest a server load may take, in milliseconds (1 at least).
    void of_settimeout(int ai_milliseconds);
    [[nodiscard]] int of_gettimeout() const { return m_timeout; }
    static constexpr int defaulttimeout = 5000;

private:
    /// True when the import runs on a worker: an open server connection, a store with columns and
    /// something to load. Anything else runs at once on the caller's thread (`importhere`).
    [[nodiscard]] bool runsapart(const QSqlDatabase& db, const source& what) const;
    int importhere(const QSqlDatabase& db, const source& what, QString* error);
    /// The asynchronous import of `generation` ended: done, or given up at its deadline (`ab_timedout`).
    void ended(quint64 generation, bool ab_timedout);
    /// Gives up an asynchronous import in flight; an answer already posted for it is dropped.
    void giveup();

    n_svc_ds& m_store;
    int m_timeout = defaulttimeout;
    std::shared_ptr<sqlloadjob> m_job; // the asynchronous import in flight
    quint64 m_generation = 0;          // tells a posted answer of an import given up
    QString m_where;                   // the connection of the import in flight, as messages name it
};

} // namespace zemexp

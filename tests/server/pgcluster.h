#pragma once

#include <QString>
#include <QStringList>

namespace zemexp::test {

/// A throwaway PostgreSQL cluster for one test program: `initdb` into a directory of its own under the
/// system's temporary directory, the server listening only on a Unix socket there (no TCP), stopped
/// and removed when the guard goes away. Clusters left by a run that crashed (their owner process is
/// gone) are stopped and removed when a new guard starts. As root, the server runs as the `postgres`
/// user (or `nobody`): initdb refuses to run as root.
class pgcluster {
public:
    pgcluster();
    ~pgcluster();
    pgcluster(const pgcluster&) = delete;
    pgcluster& operator=(const pgcluster&) = delete;

    /// Empty when the server runs; else what went wrong (or what to install).
    [[nodiscard]] const QString& error() const { return m_error; }
    /// The directory of the server's socket: the host name a client gives.
    [[nodiscard]] const QString& socketdir() const { return m_dir; }
    [[nodiscard]] static int port() { return 5432; }
    [[nodiscard]] static QString user() { return QStringLiteral("zemexp"); }
    [[nodiscard]] static QString password() { return QStringLiteral("test-only-secret"); }
    /// Opens the Qt connection `name` (QPSQL) to database `dbname` as the superuser; empty on
    /// success, else why.
    QString connect(const QString& name, const QString& dbname = QStringLiteral("postgres")) const;
    /// The same as another role (which must be allowed to log in with that password).
    QString connect(const QString& name, const QString& dbname, const QString& as_user,
                    const QString& as_password) const;
    /// Runs statements through psql as the superuser; empty on success, else psql's output.
    QString psql(const QStringList& statements, const QString& dbname = QStringLiteral("postgres")) const;
    /// The same, with what the statements print (unaligned, tuples only) in `output`.
    QString psql(const QStringList& statements, const QString& dbname, QString* output) const;

    bool stop();
    bool start();
    /// Freezes the postmaster and every process it started, the backends among them (SIGSTOP) / lets
    /// them go on (SIGCONT).
    bool pause(bool ab_paused);

    /// The directory of the server binaries (initdb, pg_ctl); empty when they are not installed.
    static QString bindir();

private:
    QString run(const QString& program, const QStringList& arguments, int timeoutms = 30000,
                QString* output = nullptr) const;
    static void removestale();

    QString m_dir;
    QString m_error;
    QString m_bin;
    bool m_asroot = false;
    QString m_runas;
};

} // namespace zemexp::test

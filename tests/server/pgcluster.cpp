/*
 * Runs a private PostgreSQL server for a test program through the server's own command-line tools.
 * The constructor finds the binaries, clears abandoned clusters, makes a directory, then runs
 * initdb and start(); a step that fails leaves its text in m_error and ends the set-up there. The
 * tools go through run(), which answers an empty string on success. The server's process ID is
 * never cached but read again from the data directory, so stop(), pause() and the destructor also
 * work after a restart.
 */
#include "pgcluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <csignal>
#include <vector>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace zemexp::test {

namespace {

// Shared by the name of a new cluster directory and the pattern with which removestale() finds old
// ones, so the two cannot drift apart.
const QString prefix = QStringLiteral("zemexp-pg-");

// The owner of a cluster directory: the test process that made it.
qint64 ownerof(const QString& dir)
{
    // A missing or unreadable file gives 0, and so does text that is not a number. alive() refuses
    // 0, so a directory without an owner counts as abandoned.
    QFile f(dir + QStringLiteral("/owner"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// PostgreSQL writes the server's process ID on the first line of this file. Without the file the
// answer is 0, which the callers take as "not running".
qint64 postmasterof(const QString& dir)
{
    QFile f(dir + QStringLiteral("/data/postmaster.pid"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
}

bool alive(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the process can be signalled. The check for
    // a positive number matters: kill() takes 0 and negative numbers as whole groups of processes.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

QString pgcluster::bindir()
{
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Numeric order, newest first: by name "9" would come before "16" here, by number 16 comes
    // first. A name that is no whole number, such as "9.6", converts to 0 and goes last.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString bin = lib.filePath(v + QStringLiteral("/bin"));
        // A version's directory may hold the client programs alone, so both server tools must be
        // there before it is chosen.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

void pgcluster::removestale()
{
    const QDir tmp(QDir::tempPath());
    for (const QString& name : tmp.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = tmp.filePath(name);
        if (alive(ownerof(dir)))
            continue; // another test program's cluster, still in use
        // Read before the directory is removed, because the process ID is recorded only inside it.
        const qint64 postmaster = postmasterof(dir);
        if (alive(postmaster))
            ::kill(static_cast<pid_t>(postmaster), SIGKILL);
        QDir(dir).removeRecursively();
    }
}

pgcluster::pgcluster()
{
    m_bin = bindir();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("the PostgreSQL server binaries (initdb, pg_ctl) are not installed: install the "
                                 "Debian packages postgresql and libqt6sql6-psql (scripts/bootstrap does)");
        return;
    }
    // Checked while m_dir is still empty, so the destructor has nothing to undo after this return.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_error = QStringLiteral("Qt's PostgreSQL driver is missing: install libqt6sql6-psql (scripts/bootstrap does)");
        return;
    }
    // Must come before the new directory is made: until its owner file is written, that directory
    // would look abandoned too.
    removestale();
    QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // The QTemporaryDir is local and would delete the directory when the constructor ends; the
    // destructor of pgcluster removes it instead.
    dir.setAutoRemove(false);
    if (!dir.isValid()) {
        m_error = QStringLiteral("cannot make a temporary directory");
        return;
    }
    m_dir = dir.path();
    {
        // The inner block closes both files at its end, so their contents are on disk before
        // initdb reads the password file.
        QFile owner(m_dir + QStringLiteral("/owner"));
        if (owner.open(QIODevice::WriteOnly))
            owner.write(QByteArray::number(QCoreApplication::applicationPid()));
        QFile pw(m_dir + QStringLiteral("/pwfile"));
        if (pw.open(QIODevice::WriteOnly))
            pw.write(password().toUtf8() + '\n');
    }
    m_asroot = ::geteuid() == 0;
    if (m_asroot) {
        // initdb refuses root: the server belongs to an unprivileged user, who owns the directory.
        const passwd* pw = ::getpwnam("postgres");
        if (!pw)
            pw = ::getpwnam("nobody");
        if (!pw) {
            m_error = QStringLiteral("running as root, and no postgres or nobody user to run the server as");
            return;
        }
        m_runas = QString::fromLocal8Bit(pw->pw_name);
        // The other user needs the directory to create the data, socket and log in it, and the
        // password file to read it. The owner file stays with this process's user.
        for (const QString& p : {m_dir, m_dir + QStringLiteral("/pwfile")}) {
            if (::chown(QFile::encodeName(p).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand %1 to %2").arg(p, m_runas);
                return;
            }
        }
    }
    // Password checks apply to local connections too, so a test with wrong credentials is really
    // refused. Encoding and locale are fixed so that sorting and text do not depend on the
    // machine.
    m_error = run(m_bin + QStringLiteral("/initdb"),
                  {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-U"), user(),
                   QStringLiteral("--pwfile=") + m_dir + QStringLiteral("/pwfile"), QStringLiteral("-A"),
                   QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                   QStringLiteral("--locale=C"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
                  60000);
    if (m_error.isEmpty() && !start())
        return;
}

pgcluster::~pgcluster()
{
    if (m_dir.isEmpty())
        return;
    // A frozen server cannot react to a shutdown request, so it is woken first. For a server that
    // was not paused this changes nothing.
    pause(false);
    stop();
    // The fallback for a stop() that failed: no server may go on writing into a directory that is
    // being removed.
    const qint64 postmaster = postmasterof(m_dir);
    if (alive(postmaster))
        ::kill(static_cast<pid_t>(postmaster), SIGKILL);
    QDir(m_dir).removeRecursively();
}

QString pgcluster::run(const QString& program, const QStringList& arguments, int timeoutms, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the tools' messages untranslated, and the next line lets psql log in without
    // prompting.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("PGPASSWORD"), password());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir);
    // The "--" ends runuser's own options, so that those of the program, such as -D, are passed on
    // to it.
    if (m_asroot)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), m_runas, QStringLiteral("--"), program} + arguments);
    else
        p.start(program, arguments);
    if (!p.waitForStarted())
        return QStringLiteral("cannot start %1").arg(program);
    if (!p.waitForFinished(timeoutms)) {
        // The second wait collects the killed process, so the QProcess is not destroyed while its
        // child still runs.
        p.kill();
        p.waitForFinished();
        return QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutms);
    }
    // The exit code means something only after a normal exit, so a crash is tested separately. The
    // channels are merged, so the text includes what went to stderr.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll()).trimmed());
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return {};
}

bool pgcluster::start()
{
    // Without TCP the port only names the socket file inside m_dir, so clusters of several test
    // programs can use the same number at once. The durability settings are off because the data
    // is thrown away.
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c port=%2 "
                                           "-c fsync=off -c full_page_writes=off -c synchronous_commit=off")
                                .arg(m_dir)
                                .arg(port());
    // With -w, pg_ctl returns once the server is ready, so a client may connect right after
    // success. The -l file keeps the server's output out of the pipe that run() reads.
    m_error = run(m_bin + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-l"),
                   m_dir + QStringLiteral("/server.log"), QStringLiteral("-o"), options, QStringLiteral("-w"),
                   QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("start")});
    return m_error.isEmpty();
}

bool pgcluster::stop()
{
    // A server that is already down counts as stopped. Otherwise "immediate" ends it without a
    // clean shutdown, and a later start() goes through crash recovery.
    if (!alive(postmasterof(m_dir)))
        return true;
    return run(m_bin + QStringLiteral("/pg_ctl"),
               {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-m"),
                QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")})
        .isEmpty();
}

bool pgcluster::pause(bool ab_paused)
{
    const qint64 postmaster = postmasterof(m_dir);
    if (!alive(postmaster))
        return false;
    // The postmaster and its children (the backends serving the clients), found by their parent: the
    // server may share this program's process group. Frozen from the top, let go from the bottom, so
    // that no process is started or woken by one that is not yet in the same state.
    const int sig = ab_paused ? SIGSTOP : SIGCONT;
    if (ab_paused && ::kill(static_cast<pid_t>(postmaster), sig) != 0)
        return false;
    std::vector<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&number));
        if (!number)
            continue;
        // A process may end between the listing and this open; it is then simply passed over.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
        const QByteArray line = stat.readAll();
        // For "4321 (a (b)) S 4200 ..." the part after the last parenthesis splits into "S",
        // "4200" and so on, so rest[1] is the parent's process ID.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == postmaster)
            children.push_back(pid);
    }
    for (const pid_t child : children)
        ::kill(child, sig);
    return ab_paused || ::kill(static_cast<pid_t>(postmaster), sig) == 0;
}

QString pgcluster::connect(const QString& name, const QString& dbname) const
{
    return connect(name, dbname, user(), password());
}

QString pgcluster::connect(const QString& name, const QString& dbname, const QString& as_user,
                           const QString& as_password) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // The PostgreSQL client library takes a host name that begins with a slash as the directory of
    // a Unix socket.
    db.setHostName(m_dir);
    db.setPort(port());
    db.setDatabaseName(dbname);
    db.setUserName(as_user);
    db.setPassword(as_password);
    // A frozen server never answers the handshake; the limit turns that wait into an error.
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open())
        return db.lastError().text();
    return {};
}

QString pgcluster::psql(const QStringList& statements, const QString& dbname) const
{
    return psql(statements, dbname, nullptr);
}

QString pgcluster::psql(const QStringList& statements, const QString& dbname, QString* output) const
{
    // -X skips the user's psqlrc, which could change the output. ON_ERROR_STOP makes the first
    // failing statement end the run with an error instead of being hidden by a later success.
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"),
                     QStringLiteral("-A"), QStringLiteral("-t"),
                     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), m_dir,
                     QStringLiteral("-p"), QString::number(port()),
                     QStringLiteral("-U"), user(),
                     QStringLiteral("-d"), dbname};
    // One -c for each statement keeps them in separate transactions, which a command such as
    // CREATE DATABASE requires.
    for (const QString& s : statements)
        args << QStringLiteral("-c") << s;
    return run(m_bin + QStringLiteral("/psql"), args, 30000, output);
}

} // namespace zemexp::test

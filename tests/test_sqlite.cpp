/*
 * Builds small SQLite databases in temporary directories and imports them into a module table, by
 * table name, by query and over a connection that is already open. An import call answers 1 or -1
 * and writes its reason into a string; the tests compare that answer and text with the rows the
 * table then holds. Refusals are also checked from outside: a digest of the directory's files
 * before and after shows whether anything was written. The data-driven tests take their cases from
 * the matching _data slot, and a case starts with its own directory and database. Databases are
 * made on a named connection that is closed and removed before the import opens the file.
 */
#include "explorerfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// A database file with a "modules" table of the module table's columns (and one extra).
QString makedb(const QTemporaryDir& dir, const QStringList& statements)
{
    // The name is fixed because later checks spell it out: the WAL test expects "modules.db" as
    // the sole directory entry and looks for "modules.db-wal" in a message.
    const QString path = dir.filePath(QStringLiteral("modules.db"));
    {
        // The handle and the query live in this inner block so that both are gone when
        // removeDatabase() runs below. Qt warns about a connection still in use if a copy
        // survives.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        for (const QString& s : statements) {
            // QVERIFY leaves the function with a bare return, which a function returning a QString
            // cannot use, so a bad statement ends the whole program instead, with the SQL and
            // SQLite's text.
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        }
        // Closed before the path is handed out, so the import meets a finished file with no lock
        // or journal held by its maker.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return path;
}

// In SQLite, INTEGER is only a preference: a text that is no number is stored as text. The "text
// in a number column" case needs this to get 'x' into node.
const QString createtable = QStringLiteral(
    "CREATE TABLE modules (id INTEGER PRIMARY KEY, parentnode INTEGER, node INTEGER, displaytext TEXT, "
    "tabtext TEXT, classname TEXT, staticclass INTEGER, sortorder INTEGER, pictureindex TEXT, "
    "selectedpictureindex TEXT, expanded INTEGER)");
// The counts expected below come from these three rows: node 3 is the single child of node 2, two
// nodes are below 3, and two labels begin with an O. The NULL sortorder in the last row covers a
// missing number.
const QString rows = QStringLiteral(
    "INSERT INTO modules (parentnode, node, displaytext, classname, sortorder, expanded) VALUES "
    "(0, 1, 'Home', 'u_rec', 1, 1), (0, 2, 'Orders', 'u_rec', 2, 1), (2, 3, 'Open orders', 'u_rec', NULL, 0)");

// Every file under `dir` with a digest of its bytes: equal snapshots mean nothing was written.
QStringList snapshot(const QString& dir)
{
    QStringList files;
    // Hidden and system entries are listed too, so a side file shows up whatever kind of name it
    // gets. Subdirectories are walked for the same reason.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened still gets an entry, so its appearing or vanishing changes
        // the snapshot.
        QByteArray digest = "unreadable";
        if (f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        files << QDir(dir).relativeFilePath(path) + QLatin1Char(' ') + QString::fromLatin1(digest);
    }
    // The iterator promises no order; without sorting, two snapshots of the same directory could
    // differ.
    files.sort();
    return files;
}

// Runs statements on a connection of its own that stays open for the caller's scope.
class writer {
public:
    // The connection name is a constant, so just one writer may exist at a time.
    // hostConnectionWithRoles() relies on the name to fetch the same connection as a QSqlDatabase.
    explicit writer(const QString& path) : m_name(QStringLiteral("writer"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    ~writer()
    {
        // The false argument fetches the connection without reopening it. The handle is a
        // temporary that dies with this statement, so removeDatabase() finds no copy left unless
        // the caller still holds one.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would carry the same connection name, and its destructor would close the connection
    // under the first object.
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;
    bool run(const QString& sql) const
    {
        // The query is local, so its statement is finished when run() returns and cannot keep a
        // read open between calls. The connection and its transaction live on, which lets BEGIN
        // and ROLLBACK be separate calls.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return ok;
    }
    [[nodiscard]] bool isopen() const { return m_open; }

private:
    QString m_name;
    bool m_open = false;
};

// Fails the current test on any Qt warning: a refusal must be a message, not a console line.
void nowarnings()
{
    // The pattern matches any message text. Qt drops it when the test function ends, so each test
    // that wants it calls this itself, before the import it watches.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

} // namespace

// QtTest runs init() and cleanup() around each data row as well as each plain test, so no windows
// carry over from one case to the next.
class test_sqlite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { testinit(); }
    void cleanup() { cleanupwindows(); }

    void tableFeedsTheExplorer()
    {
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        moduletable t;
        QString why;
        // The result is a success flag, not a row count: it is 1 here although three rows arrive.
        QCOMPARE(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why), 1);
        QCOMPARE(t.ds.rowcount(), 3);
        // Rows count from 1, so row 3 is 'Open orders', whose sortorder is NULL; the import must
        // accept that and not treat it as text in a number column.
        QVERIFY(!t.ds.getitemnumber(3, QStringLiteral("sortorder")));
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(t), 1);
        QCOMPARE(w.label(1), QStringLiteral("Home"));
        // The click takes the imported label through the tree to the header, so the rows are shown
        // to be usable and not merely stored.
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Orders"));
    }

    void queryWithBoundValues()
    {
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        moduletable t;
        QString why;
        // Pasted into the SQL this would read "parentnode = 0 OR 1=1" and select all three rows.
        // Bound, it is one text that equals no number, so no row matches.
        const QString evil = QStringLiteral("0 OR 1=1");
        // A query that finds nothing is still a success: the result is 1 and the row count 0.
        QCOMPARE(t.ds.of_importsqlitequery(path, QStringLiteral("SELECT * FROM modules WHERE parentnode = ?"), {evil},
                                           &why),
                 1);
        QCOMPARE(t.ds.rowcount(), 0); // the text is a value, never SQL
        // With 2 bound to the same statement, the one child of 'Orders' comes back.
        QCOMPARE(t.ds.of_importsqlitequery(path, QStringLiteral("SELECT * FROM modules WHERE parentnode = ?"), {2}, &why),
                 1);
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Open orders"));
    }

    void faultsLeaveTheRowsAlone_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        // The empty statement list is the signal to the test below to make no database and use a
        // path that does not exist.
        QTest::newRow("missing file") << QStringList{} << "modules"
                                      << "no such file";
        QTest::newRow("no such table") << QStringList{createtable} << "nodes"
                                       << "no table or view 'nodes'";
        QTest::newRow("a name that is not a table") << QStringList{createtable, rows} << "modules; DROP TABLE modules"
                                                    << "no table";
        // This table lacks more columns than the one named; the case only requires that the
        // message mention parentnode.
        QTest::newRow("missing column") << QStringList{QStringLiteral(
                                               "CREATE TABLE modules (node INTEGER, displaytext TEXT)")}
                                        << "modules"
                                        << "missing column 'parentnode'";
        // The double quote would end a quoted identifier, so a name put between quotes without
        // escaping would let the DROP through. The case above tries the same without a quote.
        QTest::newRow("a name carrying SQL") << QStringList{createtable, rows} << "x\"; DROP TABLE modules; --"
                                             << "no table or view";
        QTest::newRow("text in a number column")
            << QStringList{createtable, QStringLiteral("INSERT INTO modules (node, displaytext) VALUES ('x', 'A')")}
            << "modules"
            << "row 1, column 'node': expected a number";
    }
    void faultsLeaveTheRowsAlone()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, table);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = statements.isEmpty() ? dir.filePath(QStringLiteral("absent.db")) : makedb(dir, statements);
        moduletable t;
        // A row put in beforehand makes "left alone" testable: after the failed import it must
        // still be the single row, neither cleared nor joined by rows read before the fault.
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        QCOMPARE(t.ds.of_importsqlite(path, table, &why), -1);
        // The message opens with the database path, then a colon and a space, so a reader knows
        // which file was meant.
        QVERIFY2(why.startsWith(path + QStringLiteral(": ")), qPrintable(why));
        QVERIFY2(why.contains(message), qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
        // Holds for both names that carry a DROP. A second import of "modules" into a fresh table
        // succeeds only if that statement never ran.
        if (table.contains(QLatin1String("DROP"))) { // the table is still there
            moduletable again;
            QCOMPARE(again.ds.of_importsqlite(path, QStringLiteral("modules"), &why), 1);
        }
    }

    void lockedDatabaseAnswersAtOnce()
    {
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        {
            // The holder sits in a block of its own so that it and its query are destroyed before
            // the connection is removed by name.
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. The database
            // uses a rollback journal, where an exclusive lock shuts out readers as well, so the
            // import cannot start reading.
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("UPDATE modules SET displaytext = 'x'")));
            moduletable t;
            QString why;
            QCOMPARE(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why), -1);
            QVERIFY2(why.contains(QStringLiteral("locked")), qPrintable(why));
            QCOMPARE(t.ds.rowcount(), 0);
            // The import is judged while the lock is held; only then is the change undone and the
            // connection closed.
            q.exec(QStringLiteral("ROLLBACK"));
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    void aViewLoadsAsATableDoes()
    {
        QTemporaryDir dir;
        // The view keeps nodes 1 and 2 of the three, so a count of 2 shows that its condition was
        // applied and the table behind it was not read instead.
        const QString path = makedb(
            dir, {createtable, rows, QStringLiteral("CREATE VIEW visible AS SELECT * FROM modules WHERE node < 3")});
        moduletable t;
        QString why;
        QVERIFY2(t.ds.of_importsqlite(path, QStringLiteral("visible"), &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 2);
    }

    // Only one statement that reads may run; everything else is refused before it runs, and nothing
    // is written anywhere (not the database, not a new file beside it or elsewhere in the directory).
    void queryThatWouldWriteIsRefused_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        const QString onlyread = QStringLiteral("the query must be a single statement that only reads (SELECT)");
        // The %1 stands for the test's directory and is filled in by the test. VACUUM INTO leaves
        // the source database as it is and creates another file, which is why the snapshot covers
        // the whole directory.
        QTest::newRow("VACUUM INTO") << "VACUUM INTO '%1/copy.db'" << onlyread;
        QTest::newRow("ATTACH") << "ATTACH DATABASE '%1/other.db' AS other" << onlyread;
        QTest::newRow("PRAGMA that sets") << "PRAGMA journal_mode = WAL" << onlyread;
        QTest::newRow("PRAGMA user_version") << "PRAGMA user_version = 7" << onlyread;
        // A temporary table lives outside the database file, so the snapshot could not reveal it;
        // this case rests on the refusal alone.
        QTest::newRow("CREATE TEMP") << "CREATE TEMP TABLE t AS SELECT * FROM modules" << onlyread;
        // The statement begins with WITH, as a reading query may, so its first word does not tell
        // that it deletes.
        QTest::newRow("DELETE in a CTE") << "WITH x AS (SELECT 1) DELETE FROM modules" << onlyread;
        // SQLite prepares one statement and hands back the rest of the text. The remainder has to
        // be looked at, or the DELETE would go unnoticed.
        QTest::newRow("a write after a select") << "SELECT * FROM modules; DELETE FROM modules"
                                                << "more than one statement";
        QTest::newRow("two selects") << "SELECT * FROM modules; SELECT * FROM modules"
                                     << "more than one statement";
        // Empty text, blanks and a lone comment all compile to no statement at all, so they share
        // one message.
        QTest::newRow("empty") << ""
                               << "the query is empty";
        QTest::newRow("blanks") << "  \n "
                                << "the query is empty";
        QTest::newRow("only a comment") << "-- nothing"
                                        << "the query is empty";
        QTest::newRow("no such column") << "SELECT nosuch FROM modules"
                                        << ": no such column: nosuch";
    }
    void queryThatWouldWriteIsRefused()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        // Taken after the maker has closed the file and before the import, so any difference
        // belongs to the import.
        const QStringList before = snapshot(dir.path());
        nowarnings();
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        // QString::arg() warns when the string has no placeholder, and nowarnings() would turn
        // that into a failure, so it is called just for the queries that contain %1.
        const QString sql = query.contains(QLatin1String("%1")) ? query.arg(dir.path()) : query;
        QCOMPARE(t.ds.of_importsqlitequery(path, sql, {}, &why), -1);
        QVERIFY2(why.startsWith(path + QStringLiteral(": ")) && why.contains(message), qPrintable(why));
        QVERIFY2(!why.contains(QLatin1String("statementno")), qPrintable(why)); // Qt's texts kept apart
        QCOMPARE(snapshot(dir.path()), before);
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
    }

    void readOnlyQueriesStillRun_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        // What follows the semicolon is only a comment, so this counts as one statement, unlike
        // the two-statement cases above.
        QTest::newRow("trailing semicolon and comment") << "SELECT * FROM modules; -- all" << 3;
        // Starts from node 2, finds node 3 whose parent is 2, then nothing below 3, so sub holds 2
        // and 3 and two rows match.
        QTest::newRow("recursive CTE") << "WITH RECURSIVE sub(n) AS (SELECT 2 UNION SELECT node FROM modules, sub "
                                          "WHERE parentnode = n) SELECT * FROM modules WHERE node IN sub"
                                       << 2;
        // Lowered, 'orders' and 'open orders' begin with an o and 'home' does not, which gives 2.
        QTest::newRow("functions") << "SELECT * FROM modules WHERE lower(displaytext) LIKE 'o%'" << 2;
    }
    void readOnlyQueriesStillRun()
    {
        QFETCH(QString, query);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        const QStringList before = snapshot(dir.path());
        moduletable t;
        QString why;
        QVERIFY2(t.ds.of_importsqlitequery(path, query, {}, &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), count);
        QCOMPARE(snapshot(dir.path()), before);
    }

    // Only a regular file within the read limit is opened; a FIFO would block in open(), a device
    // would be read without end.
    void onlyRegularFilesWithinTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory") << "directory"
                                   << "is a directory";
        QTest::newRow("FIFO") << "fifo"
                              << "is not a regular file";
        QTest::newRow("device") << "device"
                                << "is not a regular file";
        QTest::newRow("larger than the limit") << "large"
                                               << "larger than the read limit of 1024 bytes";
        QTest::newRow("no file name") << "empty"
                                      << "no file name given";
    }
    void onlyRegularFilesWithinTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // No branch below handles "empty", so the path stays empty for that case.
        QString path;
        if (kind == QLatin1String("directory")) {
            path = dir.filePath(QStringLiteral("modules.db"));
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("modules.db"));
            // Nothing ever opens the FIFO for writing, so an import that opened it for reading
            // would hang the test instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // The device reports a size of zero yet never stops delivering bytes, so a check of
            // the size alone would let it pass; the kind of file has to be checked.
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("large")) {
            path = makedb(dir, {createtable, rows});
        }
        nowarnings();
        moduletable t;
        // The database needs a page for its schema and one for the rows. With SQLite's usual
        // 4096-byte pages that is 8192 bytes, well over 1024.
        t.ds.of_setreadlimit(1024);
        QString why;
        QCOMPARE(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why), -1);
        QVERIFY2(why == path + QStringLiteral(": ") + message || why.contains(message), qPrintable(why));
        // The query import has to refuse the same paths as the table import, with the same
        // message.
        QCOMPARE(t.ds.of_importsqlitequery(path, QStringLiteral("SELECT * FROM modules"), {}, &why), -1);
        QVERIFY2(why.contains(message), qPrintable(why));
        t.ds.of_setreadlimit(zemexp::n_svc_ds::defaultreadlimit);
        // Of these paths only "large" is a real database. That it loads under the default limit
        // shows that its size was the sole reason for the refusal.
        if (kind == QLatin1String("large"))
            QCOMPARE(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why), 1);
    }

    // A writer that stopped mid-change leaves a hot journal; a read-only reader cannot roll it back.
    void hotJournalIsNamed()
    {
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        const QString crashed = dir.filePath(QStringLiteral("crashed.db"));
        {
            const writer w(path);
            QVERIFY(w.isopen());
            // A tiny cache makes the change spill into the file while the journal holds the old pages.
            QVERIFY(w.run(QStringLiteral("PRAGMA cache_size = 1")));
            QVERIFY(w.run(QStringLiteral("BEGIN")));
            QVERIFY(w.run(QStringLiteral("CREATE TABLE filler (x BLOB)")));
            // Twenty blobs of 8000 bytes make 160000 bytes, about 39 pages of 4096, far more than
            // the one-page cache can hold, so changed pages go to the file before any commit.
            for (int i = 0; i < 20; ++i)
                QVERIFY(w.run(QStringLiteral("INSERT INTO filler VALUES (randomblob(8000))")));
            // Changes a page that existed before the transaction, so the journal has an earlier
            // state of it to keep.
            QVERIFY(w.run(QStringLiteral("UPDATE modules SET displaytext = 'half-written'")));
            // The files as a crash at this moment would leave them.
            QVERIFY(QFile::copy(path, crashed));
            // SQLite finds a journal by the database's name plus "-journal", so the copy must be
            // renamed along with its database or it would not belong to it.
            QVERIFY(QFile::copy(path + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
            // The first database is put back in order; the import below works on the copied pair,
            // which no connection holds.
            QVERIFY(w.run(QStringLiteral("ROLLBACK")));
        }
        nowarnings();
        moduletable t;
        QString why;
        QCOMPARE(t.ds.of_importsqlite(crashed, QStringLiteral("modules"), &why), -1);
        QVERIFY2(why.contains(QLatin1String("crashed.db-journal")) &&
                     why.contains(QLatin1String("stopped in the middle of a change")),
                 qPrintable(why));
        // An immutable open makes SQLite skip the search for a hot journal and would read the
        // half-written pages as they are, so the import has to refuse here as well.
        t.ds.of_setsqliteimmutable(true);
        QCOMPARE(t.ds.of_importsqlite(crashed, QStringLiteral("modules"), &why), -1);
        QVERIFY2(why.contains(QLatin1String("crashed.db-journal")), qPrintable(why));
    }

    // WAL mode: the shared read-only open needs SQLite's side files; an immutable open creates none,
    // and refuses a log that still holds changes.
    void walDatabase_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("shared read-only") << false;
        QTest::newRow("immutable") << true;
    }
    void walDatabase()
    {
        QFETCH(bool, immutable);
        QTemporaryDir dir;
        // The WAL mode is recorded in the database file, so it also holds for the later
        // connections that open it.
        const QString path = makedb(dir, {createtable, rows, QStringLiteral("PRAGMA journal_mode = WAL")});
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal"))); // the maker's last close checkpointed it
        moduletable t;
        t.ds.of_setsqliteimmutable(immutable);
        QString why;
        QVERIFY2(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 3);
        if (immutable) {
            // The exact listing proves that the immutable open left no -wal or -shm file beside
            // the database.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("modules.db")});
            QVERIFY2(t.ds.of_importsqlitequery(path, QStringLiteral("SELECT * FROM modules WHERE node = ?"), {2},
                                               &why) == 1,
                     qPrintable(why));
            QCOMPARE(t.ds.rowcount(), 1);
        }

        // A writer whose changes are still in the log: the shared open sees them, an immutable one
        // would not, so it refuses.
        const writer w(path);
        // Without automatic checkpoints the update below stays in the log. The writer also has to
        // stay open during the import, because the last connection to close would move the log
        // into the database and delete it.
        QVERIFY(w.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        QVERIFY(w.run(QStringLiteral("UPDATE modules SET displaytext = 'Changed' WHERE node = 1")));
        const int result = t.ds.of_importsqlite(path, QStringLiteral("modules"), &why);
        if (immutable) {
            QCOMPARE(result, -1);
            QVERIFY2(why.contains(QLatin1String("modules.db-wal")), qPrintable(why));
        } else {
            QVERIFY2(result == 1, qPrintable(why));
            // Node 1 is row 1. Its new text exists in the log alone, so reading it shows that the
            // shared open takes the log into account.
            QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Changed"));
        }
    }

    // A connection the host opened: the same checks as for a file, and the rows a role may see
    // through a bound value; the role text is never SQL.
    void hostConnectionWithRoles()
    {
        QTemporaryDir dir;
        // Node 1 belongs to both roles, nodes 2 and 3 to 'admin' only, so 'clerk' should get one
        // row and 'admin' three.
        const QString path = makedb(dir, {createtable, rows,
                                          QStringLiteral("CREATE TABLE module_roles (node INTEGER, role TEXT)"),
                                          QStringLiteral("INSERT INTO module_roles VALUES (1, 'clerk'), (1, 'admin'), "
                                                         "(2, 'admin'), (3, 'admin')")});
        const QStringList before = snapshot(dir.path());
        const writer host(path);
        // A second handle to the writer's connection. Being declared after the host it is
        // destroyed first, so the writer's destructor can remove the connection with no handle
        // left.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("writer"), false);
        // Selecting m.* keeps the role column out of the result. A node has a given role at most
        // once, so the join yields no duplicate rows.
        const QString rolequery = QStringLiteral(
            "SELECT m.* FROM modules m JOIN module_roles r ON r.node = m.node WHERE r.role = ? ORDER BY m.node");
        moduletable t;
        QString why;
        QVERIFY2(t.ds.of_importsqlquery(db, rolequery, {QStringLiteral("clerk")}, &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        QVERIFY2(t.ds.of_importsqlquery(db, rolequery, {QStringLiteral("admin")}, &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 3);
        // Placed between quotes in the SQL, this text would make the condition true for all four
        // joined rows. As a bound value it is a role nobody has, and the rows of the previous
        // import give way to none.
        QVERIFY2(t.ds.of_importsqlquery(db, rolequery, {QStringLiteral("x' OR '1'='1")}, &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 0);
        QVERIFY2(t.ds.of_importsql(db, QStringLiteral("modules"), &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 3);

        QCOMPARE(t.ds.of_importsql(db, QStringLiteral("modules; DROP TABLE modules"), &why), -1);
        // With a connection in place of a path, the message names the database and its driver,
        // where the file imports put just the path.
        QVERIFY2(why.startsWith(QStringLiteral("database '%1' (QSQLITE): no table or view").arg(path)), qPrintable(why));
        QCOMPARE(t.ds.of_importsqlquery(db, QStringLiteral("VACUUM INTO '%1/copy.db'").arg(dir.path()), {}, &why), -1);
        QVERIFY2(why.endsWith(QLatin1String("the query must be a single statement that only reads (SELECT)")),
                 qPrintable(why));
        QCOMPARE(t.ds.of_importsqlquery(db, QStringLiteral("DELETE FROM modules"), {}, &why), -1);
        QCOMPARE(t.ds.rowcount(), 3);
        QCOMPARE(snapshot(dir.path()), before);
        // The host's connection writes again once the import is over.
        QVERIFY(host.run(QStringLiteral("UPDATE modules SET displaytext = 'Start' WHERE node = 1")));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it is included here,
// after the complete class.
ZEMEXP_TEST_MAIN(test_sqlite)
#include "test_sqlite.moc"

// Module tables on a database server: a PostgreSQL cluster of the test's own (started here, stopped
// and removed at the end, also when a test fails), loaded through the Qt driver.

#include "explorerfixture.h"
#include "server/pgcluster.h"

#include <zemexp/import/sqlmodulewatcher.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

using namespace zemexp;
using namespace zemexp::test;

namespace {

const QStringList schema{
    QStringLiteral("CREATE TABLE modules (id serial PRIMARY KEY, parentnode integer, node integer, displaytext text, "
                   "tabtext text, classname text, staticclass integer, sortorder integer, pictureindex text, "
                   "selectedpictureindex text, expanded integer)"),
    QStringLiteral("INSERT INTO modules (parentnode, node, displaytext, classname, sortorder, expanded) VALUES "
                   "(0, 1, 'Home', 'u_rec', 1, 1), (0, 2, 'Orders', 'u_rec', 2, 1), "
                   "(2, 3, 'Open orders', 'u_rec', 1, 1)"),
    QStringLiteral("CREATE TABLE module_roles (node integer, role text)"),
    QStringLiteral("INSERT INTO module_roles VALUES (1, 'clerk'), (1, 'admin'), (2, 'admin'), (3, 'admin')"),
    // The trigger the README shows: one notification per changing statement.
    QStringLiteral("CREATE FUNCTION modules_changed() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN PERFORM pg_notify('zemexp_modules', TG_OP); RETURN NULL; END $$"),
    QStringLiteral("CREATE TRIGGER modules_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON modules "
                   "FOR EACH STATEMENT EXECUTE FUNCTION modules_changed()"),
    // Rows that keep coming for about nine seconds, each large enough to be sent on its own: a load of
    // it is streaming rows for as long as a test needs.
    QStringLiteral("CREATE FUNCTION slowly(n integer) RETURNS integer LANGUAGE plpgsql VOLATILE AS "
                   "$$ BEGIN PERFORM pg_sleep(0.01); RETURN n; END $$"),
    QStringLiteral("CREATE VIEW slow_modules AS SELECT m.*, slowly(g) AS step, repeat('x', 10000) AS padding "
                   "FROM modules m CROSS JOIN generate_series(1, 300) g"),
};

// The role the tests read as, made by scripts/make-modules-db (run first, on database "demo"): it may
// log in and read the module tables, nothing else. Only setting up and faulting the server use the
// superuser.
const QString reader = QStringLiteral("modules_reader");
const QString readerpassword = QStringLiteral("reader-only-secret");
const QStringList readergrants{QStringLiteral("GRANT SELECT ON modules, module_roles, slow_modules TO modules_reader")};

// Waits on the server until a load has been streaming rows for a while (the only other client of the
// database that runs a query: the test's own connections are idle), then (when `terminate`) ends its
// backend as an administrator would. `backend` is set to the process id of the load's backend.
QString awaitstreaming(const pgcluster& cluster, bool terminate, qint64* backend = nullptr)
{
    const QString loads = QStringLiteral(
        "FROM pg_stat_activity WHERE datname = 'app' AND backend_type = 'client backend' "
        "AND state = 'active' AND pid <> pg_backend_pid() "
        "AND query_start < clock_timestamp() - interval '300 ms'");
    QString output;
    QString why = cluster.psql(
        {QStringLiteral("DO $$ BEGIN FOR i IN 1..600 LOOP PERFORM pg_stat_clear_snapshot(); "
                        "IF EXISTS (SELECT 1 %1) THEN %2 RETURN; END IF; PERFORM pg_sleep(0.05); "
                        "END LOOP; RAISE EXCEPTION 'no load seen'; END $$")
             .arg(loads, terminate ? QStringLiteral("PERFORM pg_terminate_backend(pid) %1;").arg(loads) : QString()),
         QStringLiteral("SELECT pid %1").arg(loads)},
        QStringLiteral("app"), &output);
    if (backend)
        *backend = output.section(QLatin1Char('\n'), 0, 0).toLongLong();
    return why;
}

// Lets a paused server go on when it goes away, also when a test fails.
struct resumeatend {
    pgcluster& cluster;
    ~resumeatend() { cluster.pause(false); }
};

// A module table that reads "Before": a load that fails leaves it so.
struct beforetable : moduletable {
    beforetable() { add(0, 9, QStringLiteral("Before")); }
    [[nodiscard]] bool untouched() const
    {
        return ds.rowcount() == 1 && ds.getitemstring(1, QStringLiteral("displaytext")) == QLatin1String("Before");
    }
};

const QString rolequery = QStringLiteral(
    "SELECT m.* FROM modules m JOIN module_roles r ON r.node = m.node WHERE r.role = ? ORDER BY m.sortorder");

// A message as the user reads it: one line, none of the driver's step names, severities or codes.
bool oneplainline(const QString& message)
{
    static const QRegularExpression jargon(QStringLiteral("\\n|QPSQL: |ERROR: |FATAL: |\\(([0-9A-Z]{5})?\\)$|  "));
    return !jargon.match(message).hasMatch();
}

QSqlDatabase connection(const QString& name)
{
    return QSqlDatabase::database(name, false);
}

// The server's module table, loaded through connection `name`, in a window with Orders open: what a
// live refresh must keep.
struct serverwindow {
    explicit serverwindow(const QString& name)
    {
        QString why;
        QVERIFY2(t.ds.of_importsql(connection(name), QStringLiteral("modules"), &why) == 1, qPrintable(why));
        w.registerall();
        QCOMPARE(w.populate(t), 1);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        orders = w.module(QStringLiteral("Orders"));
    }
    moduletable t;
    explorerwindow w;
    QPointer<recordingmodule> orders;
};

// Row count and a digest of every row: equal before and after means the table was not touched.
QString fingerprint()
{
    QSqlQuery q(connection(QStringLiteral("admin")));
    if (!q.exec(QStringLiteral("SELECT count(*) || ':' || md5(coalesce(string_agg(m::text, '|' ORDER BY id), '')) "
                               "FROM modules m")) ||
        !q.next())
        return q.lastError().text();
    return q.value(0).toString();
}

#ifdef ZEMEXP_DEMO_BINARY
struct demorun {
    int exitcode = -1;
    QStringList errlines;
};

// The demo, offscreen, with `password` for the server in its environment (never on its command line).
demorun rundemo(const QStringList& arguments, const QString& password)
{
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("PGPASSWORD"), password);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZEMEXP_DEMO_BINARY), arguments);
    demorun r;
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.exitcode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("This plugin does not support")))
            r.errlines << line;
    }
    return r;
}
#endif

} // namespace

class test_server : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        cluster = std::make_unique<pgcluster>();
        QVERIFY2(cluster->error().isEmpty(), qPrintable(cluster->error()));
        const QString made = cluster->psql({QStringLiteral("CREATE DATABASE app"), QStringLiteral("CREATE DATABASE demo")});
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString script = makemodulesdb(QStringLiteral("demo"));
        QVERIFY2(script.isEmpty(), qPrintable(script));
        QString why = cluster->connect(QStringLiteral("admin"), QStringLiteral("app"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QSqlQuery q(connection(QStringLiteral("admin")));
        for (const QString& s : schema + readergrants)
            QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
        why = readerconnect(QStringLiteral("app"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    void cleanupTestCase()
    {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        cluster.reset(); // stops the server and removes its directory
    }
    void init() { testinit(); }
    void cleanup() { cleanupwindows(); }

    void tableAndRolesFeedTheExplorer()
    {
        moduletable t;
        QString why;
        QVERIFY2(t.ds.of_importsql(connection(QStringLiteral("app")), QStringLiteral("modules"), &why) == 1,
                 qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 3);

        // Two users of one database see different trees.
        moduletable clerk;
        moduletable admin;
        QVERIFY2(clerk.ds.of_importsqlquery(connection(QStringLiteral("app")), rolequery, {QStringLiteral("clerk")},
                                            &why) == 1,
                 qPrintable(why));
        QVERIFY2(admin.ds.of_importsqlquery(connection(QStringLiteral("app")), rolequery, {QStringLiteral("admin")},
                                            &why) == 1,
                 qPrintable(why));
        explorerwindow a;
        a.registerall();
        QCOMPARE(a.populate(clerk), 1);
        explorerwindow b;
        b.registerall();
        QCOMPARE(b.populate(admin), 1);
        QVERIFY(a.handle(QStringLiteral("Home")) > 0);
        QCOMPARE(a.handle(QStringLiteral("Orders")), 0);
        QVERIFY(clickitem(b.tree, b.handle(QStringLiteral("Open orders"))));
        QCOMPARE(b.title->of_getheadertext(), QStringLiteral("Open orders"));
    }

    // A role value or a table name that carries SQL is bound or refused; the table is untouched.
    void sqlInNamesAndValues_data()
    {
        QTest::addColumn<QString>("table"); // empty: the role query with `role` bound
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("result");
        QTest::newRow("role") << ""
                              << "x'; DROP TABLE modules; --" << 1;
        QTest::newRow("role matching everything") << ""
                                                  << "' OR '1'='1" << 1;
        QTest::newRow("table") << "modules; DROP TABLE modules; --"
                               << "" << -1;
        QTest::newRow("quoted table") << "modules\"; DROP TABLE modules; --"
                                      << "" << -1;
    }
    void sqlInNamesAndValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, role);
        QFETCH(int, result);
        const QString before = fingerprint();
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        const int got = table.isEmpty()
                            ? t.ds.of_importsqlquery(connection(QStringLiteral("app")), rolequery, {role}, &why)
                            : t.ds.of_importsql(connection(QStringLiteral("app")), table, &why);
        QCOMPARE(got, result);
        if (result == 1)
            QCOMPARE(t.ds.rowcount(), 0); // the text matched no role
        else
            QVERIFY2(why.contains(QLatin1String("no table or view")), qPrintable(why));
        QCOMPARE(fingerprint(), before);
    }

    // The server runs the query in a read-only transaction: a write is refused by the server itself.
    void writesAreRefused_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        QTest::newRow("DELETE") << "DELETE FROM modules RETURNING *"
                                << "read-only transaction";
        QTest::newRow("INSERT SELECT") << "INSERT INTO modules SELECT * FROM modules"
                                       << "read-only transaction";
        QTest::newRow("data-modifying CTE") << "WITH d AS (DELETE FROM modules RETURNING *) SELECT * FROM d"
                                            << "read-only transaction";
        QTest::newRow("a write after a select") << "SELECT * FROM modules; DELETE FROM modules"
                                                << "more than one statement";
        // Would end the read-only transaction and delete in autocommit, were it sent as it is.
        QTest::newRow("COMMIT, then a write") << "SELECT * FROM modules WHERE node = ?; COMMIT; DELETE FROM modules"
                                              << "more than one statement";
        QTest::newRow("empty") << "  "
                               << "the query is empty";
    }
    void writesAreRefused()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        const QString before = fingerprint();
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        QCOMPARE(t.ds.of_importsqlquery(connection(QStringLiteral("app")), query, {}, &why), -1);
        QVERIFY2(why.startsWith(QLatin1String("database 'app' (QPSQL, host ")) && why.contains(message), qPrintable(why));
        QVERIFY(!why.contains(pgcluster::password()));
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(fingerprint(), before);
        // The connection is usable afterwards (the transaction was ended).
        QCOMPARE(t.ds.of_importsql(connection(QStringLiteral("app")), QStringLiteral("modules"), &why), 1);
    }

    // What a read-only transaction lets through on a superuser's connection (functions with side
    // effects) is refused to the reader the tests connect as: the other session, the server's files
    // and tables it was not given stay out of reach.
    void sideEffectsAreRefusedToTheReader_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message"); // a regular expression
        QTest::newRow("ending another session")
            << "SELECT m.*, pg_terminate_backend(a.pid) FROM modules m, pg_stat_activity a "
               "WHERE a.usename = 'zemexp' AND a.datname = 'app' AND a.pid <> pg_backend_pid()"
            << "permission denied|superuser";
        QTest::newRow("a server file into a large object") << "SELECT m.* FROM modules m WHERE lo_import('/etc/hostname') > 0"
                                                           << "permission denied for function lo_import";
        QTest::newRow("reading a server file") << "SELECT m.*, pg_read_file('/etc/hostname') FROM modules m"
                                               << "permission denied for function pg_read_file";
        QTest::newRow("a table it was not given") << "SELECT m.* FROM modules m, pg_authid a"
                                                  << "permission denied for table pg_authid";
    }
    void sideEffectsAreRefusedToTheReader()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        beforetable t;
        QString why;
        QCOMPARE(t.ds.of_importsqlquery(connection(QStringLiteral("app")), query, {}, &why), -1);
        QVERIFY2(QRegularExpression(message).match(why).hasMatch(), qPrintable(why));
        QVERIFY(t.untouched());
        // The superuser's own session was not ended.
        QSqlQuery admin(connection(QStringLiteral("admin")));
        QVERIFY2(admin.exec(QStringLiteral("SELECT 1")), qPrintable(admin.lastError().text()));
    }

    // A module table read over a superuser's connection is warned about once for that server and
    // user, whichever import reads it; the reader's loads are not warned about.
    void superuserIsWarnedOnce()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^zemexp: database 'app' \\(QPSQL, host .*, user zemexp\\): "
                                                               "the module table is read as a superuser; connect with "
                                                               "a role that may only read the module tables")));
        moduletable t;
        QString why;
        for (int i = 0; i < 2; ++i)
            QVERIFY2(t.ds.of_importsql(connection(QStringLiteral("admin")), QStringLiteral("modules"), &why) == 1,
                     qPrintable(why));
        QSignalSpy imported(&t.ds, &n_svc_ds::sqlimported);
        t.ds.of_importsqlasync(connection(QStringLiteral("admin")), QStringLiteral("modules"));
        QVERIFY(imported.wait(10000));
        QCOMPARE(imported.at(0).at(0).toInt(), 1);
        QVERIFY2(t.ds.of_importsql(connection(QStringLiteral("app")), QStringLiteral("modules"), &why) == 1,
                 qPrintable(why));
    }

    // A connection whose open failed: the import says why it did not open, not that the table is missing.
    void importOverAConnectionThatDidNotOpen_data()
    {
        QTest::addColumn<QString>("dbname");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("async");
        QTest::addColumn<QString>("message"); // a regular expression
        for (const bool async : {false, true}) {
            const char* form = async ? "async, " : "";
            QTest::addRow("%swrong password", form)
                << "app" << "wrong-secret" << async << "cannot connect: .*password authentication failed";
            QTest::addRow("%sno such database", form)
                << "nosuch" << readerpassword << async << "cannot connect: .*\"nosuch\" does not exist";
        }
    }
    void importOverAConnectionThatDidNotOpen()
    {
        QFETCH(QString, dbname);
        QFETCH(QString, password);
        QFETCH(bool, async);
        QFETCH(QString, message);
        const QString name = QStringLiteral("not open, ") + QLatin1String(QTest::currentDataTag());
        QVERIFY(!cluster->connect(name, dbname, reader, password).isEmpty());
        beforetable t;
        QString why;
        if (async) {
            QSignalSpy imported(&t.ds, &n_svc_ds::sqlimported);
            t.ds.of_importsqlasync(connection(name), QStringLiteral("modules"));
            QVERIFY(imported.wait(5000));
            QCOMPARE(imported.at(0).at(0).toInt(), -1);
            why = imported.at(0).at(1).toString();
        } else {
            QCOMPARE(t.ds.of_importsql(connection(name), QStringLiteral("modules"), &why), -1);
        }
        QVERIFY2(why.startsWith(QStringLiteral("database '%1' (QPSQL, host ").arg(dbname)) &&
                     QRegularExpression(message).match(why).hasMatch() && oneplainline(why),
                 qPrintable(why));
        QVERIFY(!why.contains(password));
        QVERIFY(t.untouched());
    }

    void wrongColumnTypes()
    {
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        const QString query = QStringLiteral(
            "SELECT parentnode, 'x' AS node, displaytext, tabtext, classname, staticclass, "
            "sortorder, pictureindex, selectedpictureindex, expanded FROM modules");
        QCOMPARE(t.ds.of_importsqlquery(connection(QStringLiteral("app")), query, {}, &why), -1);
        QVERIFY2(why.endsWith(QLatin1String(": row 1, column 'node': expected a number")), qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
    }

    // Values of each server type are stored as the Qt driver reads them (the usual ones are read
    // straight from the driver's result), over several rows; the others word the same faults.
    void serverTypesLoadAsTheDriverReadsThem_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QVariant>("wantnode");
        QTest::addColumn<QVariant>("wantlabel");
        QTest::addColumn<QString>("fault");
        const QVariant null;
        const QString none;
        QTest::newRow("int2 and text") << "(-7)::int2"
                                       << "'Home'::text" << QVariant(-7.0) << QVariant(QStringLiteral("Home")) << none;
        QTest::newRow("int4 and varchar")
            << "2147483647"
            << "'abc'::varchar(10)" << QVariant(2147483647.0) << QVariant(QStringLiteral("abc")) << none;
        QTest::newRow("int8 rounded to a double")
            << "9007199254740993::int8"
            << "'x'" << QVariant(9007199254740992.0) << QVariant(QStringLiteral("x")) << none;
        QTest::newRow("smallest int8") << "(-9223372036854775808)::int8"
                                       << "'x'" << QVariant(-9223372036854775808.0) << QVariant(QStringLiteral("x"))
                                       << none;
        QTest::newRow("float4") << "1.1::float4"
                                << "'x'" << QVariant(1.1) << QVariant(QStringLiteral("x")) << none;
        QTest::newRow("float8") << "0.1::float8"
                                << "'x'" << QVariant(0.1) << QVariant(QStringLiteral("x")) << none;
        QTest::newRow("large float8") << "1e300::float8"
                                      << "'x'" << QVariant(1e300) << QVariant(QStringLiteral("x")) << none;
        QTest::newRow("numeric") << "2.5::numeric"
                                 << "'x'" << QVariant(2.5) << QVariant(QStringLiteral("x")) << none;
        QTest::newRow("non-ASCII text") << "1"
                                        << QString::fromUtf8("'Gr\xC3\xBC\xC3\x9F"
                                                             "e \xE2\x82\xAC \xF0\x9F\x98\x80'")
                                        << QVariant(1.0)
                                        << QVariant(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                                      "e \xE2\x82\xAC \xF0\x9F\x98\x80"))
                                        << none;
        QTest::newRow("padded char") << "1"
                                     << "'ab'::char(4)" << QVariant(1.0) << QVariant(QStringLiteral("ab  ")) << none;
        QTest::newRow("empty text") << "1"
                                    << "''" << QVariant(1.0) << QVariant(QStringLiteral("")) << none;
        QTest::newRow("nulls") << "NULL::int"
                               << "NULL::text" << null << null << none;
        QTest::newRow("256 characters") << "1"
                                        << "repeat('x', 256)" << QVariant(1.0)
                                        << QVariant(QString(256, QLatin1Char('x'))) << none;
        QTest::newRow("257 characters") << "1"
                                        << "repeat('x', 257)" << null << null
                                        << "row 1, column 'displaytext': longer than 256 characters";
        QTest::newRow("257 non-ASCII characters") << "1" << QString::fromUtf8("repeat('\xC3\xA9', 257)") << null << null
                                                  << "row 1, column 'displaytext': longer than 256 characters";
        QTest::newRow("infinity") << "'Infinity'::float8"
                                  << "'x'" << null << null << "row 1, column 'node': expected a number";
        QTest::newRow("not a number") << "'NaN'::float8"
                                      << "'x'" << null << null << "row 1, column 'node': expected a number";
        QTest::newRow("boolean") << "true"
                                 << "'x'" << null << null << "row 1, column 'node': expected a number";
        QTest::newRow("number in a text column")
            << "1"
            << "2" << null << null << "row 1, column 'displaytext': expected a text";
    }
    void serverTypesLoadAsTheDriverReadsThem()
    {
        QFETCH(QString, node);
        QFETCH(QString, label);
        QFETCH(QVariant, wantnode);
        QFETCH(QVariant, wantlabel);
        QFETCH(QString, fault);
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        const QString query = QStringLiteral(
                                  "SELECT 0 AS parentnode, %1 AS node, %2 AS displaytext, NULL::text AS tabtext, "
                                  "'u_rec' AS classname, 0 AS staticclass, i AS sortorder, NULL::text AS "
                                  "pictureindex, NULL::text AS selectedpictureindex, 1 AS expanded "
                                  "FROM generate_series(1, 3) AS i")
                                  .arg(node, label);
        QString why;
        const int result = t.ds.of_importsqlquery(connection(QStringLiteral("app")), query, {}, &why);
        if (!fault.isEmpty()) {
            QCOMPARE(result, -1);
            QVERIFY2(why.endsWith(QStringLiteral(": ") + fault), qPrintable(why));
            QCOMPARE(t.ds.rowcount(), 1);
            return;
        }
        QVERIFY2(result == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 3);
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(t.ds.getitem(r, t.ds.columnindex(QStringLiteral("node"))), wantnode);
            QCOMPARE(t.ds.getitem(r, t.ds.columnindex(QStringLiteral("displaytext"))), wantlabel);
            QCOMPARE(t.ds.of_textat(r, t.ds.columnindex(QStringLiteral("displaytext"))).isNull(), wantlabel.isNull());
            QCOMPARE(t.ds.getitemnumber(r, QStringLiteral("sortorder")), std::optional<double>(r));
        }
    }

    // A query that takes too long is ended by the server after the loader's timeout.
    void slowQueryTimesOut()
    {
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        // Long enough that connecting (slow under a sanitizer on a loaded machine) leaves the server
        // its share of the time, short against the query's 10 s.
        constexpr int timeout = 2000;
        t.ds.of_setsqltimeout(timeout);
        QString why;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(t.ds.of_importsqlquery(connection(QStringLiteral("app")),
                                        QStringLiteral("SELECT m.*, pg_sleep(10) FROM modules m"), {}, &why),
                 -1);
        QVERIFY2(clock.elapsed() < timeout + 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(why.contains(QLatin1String("took longer than the timeout of 2000 ms and was ended by the server's "
                                            "statement timeout")) &&
                     oneplainline(why),
                 qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        // Its worker has ended too, so the next test starts with none running.
        QCOMPARE(n_svc_ds::of_waitsqlloads(10000), 0);
    }

    // A server that stops answering (frozen with SIGSTOP before the load or while its rows stream) or
    // whose backend is ended while the rows stream: the call, or the asynchronous load's signal,
    // comes back within the timeout with one message, the table as it was, and the next load works.
    void interruptedLoad_data()
    {
        QTest::addColumn<bool>("async");
        // freeze, freeze streaming (the whole server), freeze backend streaming (only the load's backend),
        // terminate streaming, stop streaming
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("message"); // a regular expression
        const QString silent = QStringLiteral("no answer from the server within %1 ms; the load was given up");
        for (const bool async : {false, true}) {
            const char* form = async ? "async, " : "";
            QTest::addRow("%sfrozen before connecting", form) << async << "freeze" << 1500 << silent.arg(1500);
            QTest::addRow("%sfrozen while rows stream", form) << async << "freeze streaming" << 4000 << silent.arg(4000);
            QTest::addRow("%sits backend frozen while rows stream", form)
                << async << "freeze backend streaming" << 4000 << silent.arg(4000);
            QTest::addRow("%sbackend ended while rows stream", form)
                << async << "terminate streaming" << 30000 << "terminating connection due to administrator command";
            QTest::addRow("%sserver stopped while rows stream", form)
                << async << "stop streaming" << 30000 << "server closed the connection unexpectedly";
        }
    }
    void interruptedLoad()
    {
        QFETCH(bool, async);
        QFETCH(QString, fault);
        QFETCH(int, timeout);
        QFETCH(QString, message);
        const resumeatend resume{*cluster};
        beforetable t;
        t.ds.of_setsqltimeout(timeout);
        // A worker of an earlier case still connecting would be frozen with the server below and
        // counted as this case's.
        QCOMPARE(n_svc_ds::of_waitsqlloads(10000), 0);
        if (fault == QLatin1String("freeze"))
            QVERIFY(cluster->pause(true));
        // The fault comes from a thread of its own, as the synchronous call holds up this one.
        QString helper;
        std::thread faulty;
        if (fault != QLatin1String("freeze")) {
            faulty = std::thread([&] {
                qint64 backend = 0;
                helper = awaitstreaming(*cluster, fault == QLatin1String("terminate streaming"), &backend);
                if (helper.isEmpty() && fault == QLatin1String("freeze streaming") && !cluster->pause(true))
                    helper = QStringLiteral("cannot pause the server");
                if (helper.isEmpty() && fault == QLatin1String("freeze backend streaming") &&
                    (backend <= 0 || ::kill(static_cast<pid_t>(backend), SIGSTOP) != 0))
                    helper = QStringLiteral("cannot pause the load's backend %1").arg(backend);
                if (helper.isEmpty() && fault == QLatin1String("stop streaming") && !cluster->stop())
                    helper = QStringLiteral("cannot stop the server");
            });
        }
        const struct joiner {
            std::thread& t;
            ~joiner()
            {
                if (t.joinable())
                    t.join();
            }
        } join{faulty};
        QSignalSpy imported(&t.ds, &n_svc_ds::sqlimported);
        QElapsedTimer clock;
        clock.start();
        QString why;
        int result = 0;
        if (async) {
            t.ds.of_importsqlasync(connection(QStringLiteral("app")), QStringLiteral("slow_modules"));
            QVERIFY(t.ds.of_issqlimporting());
            QVERIFY(imported.wait(timeout + 5000));
            QCOMPARE(imported.count(), 1);
            result = imported.at(0).at(0).toInt();
            why = imported.at(0).at(1).toString();
        } else {
            result = t.ds.of_importsql(connection(QStringLiteral("app")), QStringLiteral("slow_modules"), &why);
        }
        const qint64 took = clock.elapsed();
        if (faulty.joinable())
            faulty.join();
        QVERIFY2(helper.isEmpty(), qPrintable(helper));
        QCOMPARE(result, -1);
        // A bound on how long the user waits, with room for a busy machine; not a speed figure.
        QVERIFY2(took < timeout + 1500, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QVERIFY2(why.startsWith(QLatin1String("database 'app' (QPSQL, host ")) &&
                     QRegularExpression(message).match(why).hasMatch(),
                 qPrintable(why));
        QVERIFY(!why.contains(pgcluster::password()));
        QVERIFY2(oneplainline(why), qPrintable(why));
        QVERIFY(t.untouched());
        QVERIFY(!t.ds.of_issqlimporting());

        // The load given up ends by itself while the server stays frozen: its connection was cut, or
        // its connection attempt times out (2 s). It signals nothing.
        QElapsedTimer ending;
        ending.start();
        QCOMPARE(n_svc_ds::of_waitsqlloads(10000), 0);
        QVERIFY2(ending.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(ending.elapsed())));
        QTest::qWait(50);
        QCOMPARE(imported.count(), async ? 1 : 0);
        QVERIFY(t.untouched());

        // Going on: once the server answers again, the next load works.
        if (fault != QLatin1String("stop streaming")) {
            QVERIFY(cluster->pause(false));
        } else {
            QVERIFY(cluster->start());
            for (const QString& name : {QStringLiteral("admin"), QStringLiteral("app")}) {
                connection(name).close();
                QVERIFY(connection(name).open());
            }
        }
        QVERIFY2(t.ds.of_importsql(connection(QStringLiteral("app")), QStringLiteral("modules"), &why) == 1,
                 qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 3);
    }

#ifdef ZEMEXP_LOADTHENEXIT
    // An application that ends while a load is stuck on a frozen server (its thread still connecting,
    // with a longer connection timeout than the library waits at exit): the call came back within its
    // timeout, and the application ends normally, waiting a bounded time for that thread.
    void exitWithALoadStuck()
    {
        const resumeatend resume{*cluster};
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), pgcluster::password());
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(ZEMEXP_LOADTHENEXIT), {cluster->socketdir()});
        QVERIFY(host.waitForStarted());
        while (!host.canReadLine() && host.state() == QProcess::Running)
            host.waitForReadyRead(30000);
        QVERIFY2(host.readLine().trimmed() == "connected", host.readAllStandardError().constData());
        QVERIFY(cluster->pause(true));
        QElapsedTimer clock;
        clock.start();
        host.write("go\n");
        QVERIFY(host.waitForFinished(30000));
        const qint64 took = clock.elapsed();
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
        const QByteArray out = host.readAllStandardOutput();
        QVERIFY2(out.startsWith("-1 database 'app'") && out.contains("no answer from the server within 1000 ms"),
                 out.constData());
        // 1 s of load and at most 3 s at exit (the thread's connection timeout is 20 s), with room for a
        // busy machine.
        QVERIFY2(took < 1000 + 3000 + 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    }
#endif

    // A newer import, or the store going away, gives up the one in flight: it signals nothing.
    void asyncImportGivenUp()
    {
        beforetable t;
        QSignalSpy imported(&t.ds, &n_svc_ds::sqlimported);
        t.ds.of_importsqlasync(connection(QStringLiteral("app")), QStringLiteral("slow_modules"));
        t.ds.of_importsqlqueryasync(connection(QStringLiteral("app")), rolequery, {QStringLiteral("clerk")});
        QVERIFY(imported.wait(5000));
        QTest::qWait(50);
        QCOMPARE(imported.count(), 1);
        QCOMPARE(imported.at(0).at(0).toInt(), 1);
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Home"));
        {
            beforetable gone;
            gone.ds.of_importsqlasync(connection(QStringLiteral("app")), QStringLiteral("slow_modules"));
        }
        // Both loads of slow_modules had their connections cut: they end at once.
        QCOMPARE(n_svc_ds::of_waitsqlloads(5000), 0);
        // A fault is signalled too, after the call returned.
        t.ds.of_importsqlasync(connection(QStringLiteral("app")), QStringLiteral("nosuch"));
        QCOMPARE(imported.count(), 1);
        QVERIFY(imported.wait(5000));
        QCOMPARE(imported.at(1).at(0).toInt(), -1);
        QVERIFY2(imported.at(1).at(1).toString().contains(QLatin1String("no table or view 'nosuch'")),
                 qPrintable(imported.at(1).at(1).toString()));
    }

    // The receiver of sqlimported acts from within the signal, after rows, a fault or a load whose time
    // ran out (its server frozen, and let go on there): it starts another import, which alone signals
    // once more, or deletes the store, after which nothing follows. The first import's deadline passing
    // later adds nothing, and its thread ends.
    void asyncImportReentered_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("again"); // else the store is deleted
        for (const bool again : {true, false}) {
            const char* then = again ? "import again" : "delete the store";
            QTest::addRow("%s after rows", then) << "modules" << false << 1 << again;
            QTest::addRow("%s after a fault", then) << "nosuch" << false << -1 << again;
            QTest::addRow("%s after its time ran out", then) << "modules" << true << -1 << again;
        }
    }
    void asyncImportReentered()
    {
        QFETCH(QString, source);
        QFETCH(bool, frozen);
        QFETCH(int, first);
        QFETCH(bool, again);
        const resumeatend resume{*cluster};
        const int timeout = 1500;
        auto t = std::make_unique<beforetable>();
        t->ds.of_setsqltimeout(timeout);
        QList<int> results;
        QString firstmessage;
        QObject::connect(&t->ds, &n_svc_ds::sqlimported, [&](int result, const QString& message) {
            results << result;
            if (results.size() == 1)
                firstmessage = message;
            if (results.size() > 1)
                return;
            if (frozen)
                cluster->pause(false);
            if (again)
                t->ds.of_importsqlqueryasync(connection(QStringLiteral("app")), rolequery, {QStringLiteral("clerk")});
            else
                t.reset();
        });
        if (frozen)
            QVERIFY(cluster->pause(true));
        QElapsedTimer clock;
        clock.start();
        t->ds.of_importsqlasync(connection(QStringLiteral("app")), source);
        // A timeout set meanwhile is for the next load: the running one keeps, and names, its own.
        t->ds.of_setsqltimeout(timeout * 10);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), again ? 2 : 1, timeout + 5000);
        if (frozen)
            QVERIFY2(firstmessage.contains(QStringLiteral("within %1 ms").arg(timeout)), qPrintable(firstmessage));
        QTest::qWait(static_cast<int>(std::max<qint64>(0, timeout + 300 - clock.elapsed())));
        QCOMPARE(results, again ? QList<int>({first, 1}) : QList<int>({first}));
        if (again) {
            QVERIFY(!t->ds.of_issqlimporting());
            QCOMPARE(t->ds.rowcount(), 1);
            QCOMPARE(t->ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Home"));
        } else {
            QVERIFY(!t);
        }
        QCOMPARE(n_svc_ds::of_waitsqlloads(5000), 0);
    }

    // A live refresh while the server is frozen: the event loop keeps running (a timer ticks
    // throughout), the tree and the open module stay, one message is given, and once the server
    // goes on the next change refreshes the window.
    void watcherReloadWhileFrozen()
    {
        QVERIFY2(readerconnect(QStringLiteral("frozenwatch")).isEmpty(), "no connection");
        const resumeatend resume{*cluster};
        serverwindow s(QStringLiteral("frozenwatch"));
        moduletable& t = s.t;
        explorerwindow& w = s.w;
        const QPointer<recordingmodule>& orders = s.orders;
        QVERIFY(orders);
        QString why;

        const int timeout = 2000;
        t.ds.of_setsqltimeout(timeout);
        sqlmodulewatcher watcher;
        watcher.of_setchecks(100, 100); // connection checks run while the server is frozen, too
        sqlmodulewatcher::reloaddone pending;
        QObject::connect(&t.ds, &n_svc_ds::sqlimported, &watcher, [&](int result, const QString& message) {
            if (result == 1) {
                w.explorer->of_setmodules(t.ds);
                w.explorer->of_refreshmodules();
            }
            std::exchange(pending, nullptr)(result == 1 ? QString() : message);
        });
        bool freeze = true;
        watcher.of_setasyncreloader([&](sqlmodulewatcher::reloaddone done) {
            pending = std::move(done);
            // The server stops answering just as the reload begins.
            if (std::exchange(freeze, false))
                QVERIFY(cluster->pause(true));
            t.ds.of_importsqlasync(connection(QStringLiteral("frozenwatch")), QStringLiteral("modules"));
        });
        QSignalSpy failed(&watcher, &sqlmodulewatcher::reloadfailed);
        QSignalSpy lost(&watcher, &sqlmodulewatcher::connectionlost);
        QVERIFY(watcher.of_listen(connection(QStringLiteral("frozenwatch")), QStringLiteral("zemexp_modules"), &why) == 1);

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longestgap = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestgap = std::max(longestgap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticker.start(20);
        clock.start();
        QSqlQuery admin(connection(QStringLiteral("admin")));
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Frozen orders' WHERE node = 2")));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, timeout + 10000);
        QVERIFY(!freeze);
        // The longest the event loop stood still: far less than the load's timeout.
        QVERIFY2(longestgap < timeout / 2, qPrintable(QStringLiteral("%1 ms").arg(longestgap)));
        QVERIFY2(failed.at(0).at(0).toString().contains(QLatin1String("no answer from the server within 2000 ms")),
                 qPrintable(failed.at(0).at(0).toString()));
        QVERIFY(w.handle(QStringLiteral("Orders")) > 0);
        QCOMPARE(w.handle(QStringLiteral("Frozen orders")), 0);
        QCOMPARE(w.module(QStringLiteral("Orders")), orders.data());
        QCOMPARE(lost.count(), 0); // frozen is not gone

        QVERIFY(cluster->pause(false));
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Sales orders' WHERE node = 2")));
        QTRY_VERIFY_WITH_TIMEOUT(w.handle(QStringLiteral("Sales orders")) > 0, 10000);
        QCOMPARE(w.module(QStringLiteral("Sales orders")), orders.data());
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Orders' WHERE node = 2")));
        QTRY_VERIFY_WITH_TIMEOUT(w.handle(QStringLiteral("Orders")) > 0, 10000);
        QCOMPARE(failed.count(), 1);
        watcher.of_stop();
        QCOMPARE(n_svc_ds::of_waitsqlloads(15000), 0);
    }

    // Listening and stopping wait on the server over the listening connection: with the server frozen
    // (SIGSTOP) each comes back within the watcher's timeout, the connection cut and closed, and once
    // the server goes on and the host opens the connection again the watcher listens as before.
    void watcherOnAFrozenServer_data()
    {
        QTest::addColumn<QString>("call"); // of_stop, destructor, of_listen
        QTest::newRow("of_stop") << "of_stop";
        QTest::newRow("destructor") << "destructor";
        QTest::newRow("of_listen") << "of_listen";
    }
    void watcherOnAFrozenServer()
    {
        QFETCH(QString, call);
        const QString name = QStringLiteral("frozen ") + call;
        QVERIFY2(readerconnect(name).isEmpty(), "no connection");
        const resumeatend resume{*cluster};
        constexpr int timeout = 1500;
        auto watcher = std::make_unique<sqlmodulewatcher>();
        watcher->of_settimeout(timeout);
        QCOMPARE(watcher->of_gettimeout(), timeout);
        watcher->of_setreloader([] { return QString(); });
        QString why;
        if (call != QLatin1String("of_listen"))
            QVERIFY2(watcher->of_listen(connection(name), QStringLiteral("zemexp_modules"), &why) == 1, qPrintable(why));
        QVERIFY(cluster->pause(true));
        // Were the call to wait without limit, the server goes on after a while, so that the test
        // fails on the time taken instead of hanging.
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        std::thread failsafe([&] {
            std::unique_lock lock(mutex);
            if (!returned.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
                cluster->pause(false);
        });
        QElapsedTimer clock;
        clock.start();
        int listened = 0;
        if (call == QLatin1String("of_stop"))
            watcher->of_stop();
        else if (call == QLatin1String("destructor"))
            watcher.reset();
        else
            listened = watcher->of_listen(connection(name), QStringLiteral("zemexp_modules"), &why);
        const qint64 took = clock.elapsed();
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        returned.notify_all();
        failsafe.join();
        // The timeout and room for a loaded sanitizer run; the server stays frozen for 30 s.
        QVERIFY2(took < timeout + 5000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QVERIFY2(took >= timeout - 100, qPrintable(QStringLiteral("%1 ms").arg(took))); // it did wait for an answer
        QVERIFY(!connection(name).isOpen());
        if (call == QLatin1String("of_listen")) {
            QCOMPARE(listened, -1);
            QVERIFY2(why.contains(QLatin1String("no answer from the server within 1500 ms")), qPrintable(why));
            QVERIFY(!why.contains(readerpassword));
        }
        if (watcher)
            QVERIFY(!watcher->of_islistening());

        QVERIFY(cluster->pause(false));
        QVERIFY(connection(name).open());
        if (!watcher)
            watcher = std::make_unique<sqlmodulewatcher>();
        watcher->of_setreloader([] { return QString(); });
        QVERIFY2(watcher->of_listen(connection(name), QStringLiteral("zemexp_modules"), &why) == 1, qPrintable(why));
        QVERIFY(cluster->psql({QStringLiteral("NOTIFY zemexp_modules")}, QStringLiteral("app")).isEmpty());
        QTRY_COMPARE(watcher->of_reloadcount(), 1);
        watcher.reset();
        QVERIFY(connection(name).isOpen()); // stopping on a server that answers leaves the connection
    }

    // A change in a second connection reaches a listener; bursts are coalesced and a notification
    // with no change reloads the same table.
    void liveUpdates()
    {
        QVERIFY2(readerconnect(QStringLiteral("listen")).isEmpty(), "no connection");
        moduletable t;
        QString why;
        QVERIFY2(t.ds.of_importsql(connection(QStringLiteral("listen")), QStringLiteral("modules"), &why) == 1,
                 qPrintable(why));
        sqlmodulewatcher watcher;
        watcher.of_setreloader([&] {
            QString error;
            return t.ds.of_importsql(connection(QStringLiteral("listen")), QStringLiteral("modules"), &error) == 1
                       ? QString()
                       : error;
        });
        QSignalSpy reloaded(&watcher, &sqlmodulewatcher::reloaded);
        QSignalSpy failed(&watcher, &sqlmodulewatcher::reloadfailed);
        QVERIFY2(watcher.of_listen(connection(QStringLiteral("listen")), QStringLiteral("zemexp_modules"), &why) == 1,
                 qPrintable(why));

        QSqlQuery admin(connection(QStringLiteral("admin")));
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Start' WHERE node = 1")));
        QTRY_COMPARE(reloaded.count(), 1);
        QCOMPARE(t.ds.getitemstring(t.ds.of_findfirst(t.ds.columnindex(QStringLiteral("node")), 1),
                                    QStringLiteral("displaytext")),
                 QStringLiteral("Start"));

        // Five changes in a row: fewer reloads, the last state loaded.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET sortorder = %1 WHERE node = 2").arg(i)));
        QTRY_COMPARE(t.ds.getitemnumber(t.ds.of_findfirst(t.ds.columnindex(QStringLiteral("node")), 2),
                                        QStringLiteral("sortorder")),
                     std::optional<double>(5));
        QTest::qWait(200);
        QVERIFY2(watcher.of_reloadcount() <= 3, qPrintable(QString::number(watcher.of_reloadcount())));

        const int count = watcher.of_reloadcount();
        QVERIFY(admin.exec(QStringLiteral("NOTIFY zemexp_modules")));
        QTRY_COMPARE(watcher.of_reloadcount(), count + 1);
        QCOMPARE(t.ds.rowcount(), 3);
        QCOMPARE(failed.count(), 0);
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Home' WHERE node = 1")));
        QTRY_COMPARE(watcher.of_reloadcount(), count + 2);
        watcher.of_stop();
    }

    // An UPDATE in a second connection refreshes the open window: the module stays open and its
    // item follows the new label.
    void liveRefreshKeepsTheUsersPlace()
    {
        QVERIFY2(readerconnect(QStringLiteral("window")).isEmpty(), "no connection");
        serverwindow s(QStringLiteral("window"));
        moduletable& t = s.t;
        explorerwindow& w = s.w;
        const QPointer<recordingmodule>& orders = s.orders;
        QVERIFY(orders);
        QString why;

        sqlmodulewatcher watcher;
        watcher.of_setreloader([&] {
            QString error;
            if (t.ds.of_importsql(connection(QStringLiteral("window")), QStringLiteral("modules"), &error) != 1)
                return error;
            w.explorer->of_setmodules(t.ds);
            w.explorer->of_refreshmodules();
            return QString();
        });
        QVERIFY(watcher.of_listen(connection(QStringLiteral("window")), QStringLiteral("zemexp_modules"), &why) == 1);
        QSqlQuery admin(connection(QStringLiteral("admin")));
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Sales orders' WHERE node = 2")));
        QTRY_VERIFY(w.handle(QStringLiteral("Sales orders")) > 0);
        QCOMPARE(w.module(QStringLiteral("Sales orders")), orders.data());
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Sales orders"));
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Orders' WHERE node = 2")));
        QTRY_VERIFY(w.handle(QStringLiteral("Orders")) > 0);
        QCOMPARE(w.module(QStringLiteral("Orders")), orders.data());
    }

    // One call follows a server table or a query with a bound value: the window shows it, and each
    // change on the server reaches the window while the module the user opened stays open on its
    // item; the bound value holds for every reload. A source that cannot be read keeps the one
    // followed.
    void followingATableInOneCall_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("a table") << true;
        QTest::newRow("a query with a bound role") << false;
    }
    void followingATableInOneCall()
    {
        QFETCH(bool, table);
        const QString name = QStringLiteral("follow ") + QLatin1String(QTest::currentDataTag());
        QVERIFY2(readerconnect(name).isEmpty(), "no connection");
        QSqlQuery admin(connection(QStringLiteral("admin")));
        const struct restore {
            QSqlQuery& admin;
            ~restore()
            {
                admin.exec(QStringLiteral("DELETE FROM module_roles WHERE node = 4"));
                admin.exec(QStringLiteral("DELETE FROM modules WHERE node = 4"));
                admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Orders' WHERE node = 2"));
            }
        } restored{admin};
        explorerwindow w;
        w.registerall();
        QString why;
        const int followed =
            table ? w.window->of_followsql(connection(name), QStringLiteral("modules"), QStringLiteral("zemexp_modules"),
                                           &why)
                  : w.window->of_followsqlquery(connection(name), rolequery, {QStringLiteral("admin")},
                                                QStringLiteral("zemexp_modules"), &why);
        QVERIFY2(followed == 1, qPrintable(why));
        QVERIFY(w.window->of_getsqlwatcher() && w.window->of_getsqlwatcher()->of_islistening());
        QVERIFY(w.handle(QStringLiteral("Home")) > 0);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        const QPointer<recordingmodule> orders = w.module(QStringLiteral("Orders"));
        QVERIFY(orders);

        // A node only the clerk may see, and then a change everyone sees.
        QVERIFY(admin.exec(QStringLiteral("INSERT INTO modules (parentnode, node, displaytext, classname, sortorder, "
                                          "expanded) VALUES (0, 4, 'Clerk only', 'u_rec', 9, 1)")));
        QVERIFY(admin.exec(QStringLiteral("INSERT INTO module_roles VALUES (4, 'clerk')")));
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Sales orders' WHERE node = 2")));
        QTRY_VERIFY_WITH_TIMEOUT(w.handle(QStringLiteral("Sales orders")) > 0, 10000);
        QCOMPARE(w.module(QStringLiteral("Sales orders")), orders.data());
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Sales orders"));
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Sales orders")));
        QCOMPARE(w.handle(QStringLiteral("Clerk only")) > 0, table);

        // A source that cannot be read: the tree and what is followed stay.
        const int refused =
            table ? w.window->of_followsql(connection(name), QStringLiteral("nosuch"), QStringLiteral("zemexp_modules"),
                                           &why)
                  : w.window->of_followsqlquery(connection(name), QStringLiteral("SELECT * FROM nosuch WHERE x = ?"),
                                                {1}, QStringLiteral("zemexp_modules"), &why);
        QCOMPARE(refused, -1);
        QVERIFY2(why.contains(QLatin1String("nosuch")), qPrintable(why));
        QVERIFY(w.handle(QStringLiteral("Sales orders")) > 0);
        QVERIFY(admin.exec(QStringLiteral("UPDATE modules SET displaytext = 'Orders' WHERE node = 2")));
        QTRY_VERIFY_WITH_TIMEOUT(w.handle(QStringLiteral("Orders")) > 0, 10000);
        QCOMPARE(w.module(QStringLiteral("Orders")), orders.data());
        QCOMPARE(w.handle(QStringLiteral("Clerk only")) > 0, table);
        w.explorer->of_forceclose();
    }

    // scripts/make-modules-db (run as the test began) loaded the demo's table, roles and trigger into
    // a database of the server, readable by its reader role, which may not write nor is a superuser.
    void demoTableLoadsIntoTheServer()
    {
        QString super;
        QVERIFY(cluster->psql({QStringLiteral("SELECT rolsuper, rolcreaterole, rolcreatedb FROM pg_roles WHERE rolname = "
                                              "'modules_reader'")},
                              QStringLiteral("demo"), &super)
                    .isEmpty());
        QCOMPARE(super, QStringLiteral("f|f|f"));
        QVERIFY(readerconnect(QStringLiteral("demo"), QStringLiteral("demo")).isEmpty());
        moduletable fromjson;
        QString why;
        QVERIFY2(fromjson.ds.of_importjsonfile(QStringLiteral(ZEMEXP_SOURCE_DIR "/demo/modules.json"), &why) == 1,
                 qPrintable(why));
        moduletable fromserver;
        QVERIFY2(fromserver.ds.of_importsqlquery(connection(QStringLiteral("demo")), rolequery,
                                                 {QStringLiteral("admin")}, &why) == 1,
                 qPrintable(why));
        QCOMPARE(fromserver.ds.rowcount(), fromjson.ds.rowcount());
        sqlmodulewatcher watcher;
        watcher.of_setreloader([] { return QString(); });
        QVERIFY(watcher.of_listen(connection(QStringLiteral("demo")), QStringLiteral("zemexp_modules"), &why) == 1);
        QSqlQuery q(connection(QStringLiteral("demo")));
        QVERIFY(!q.exec(QStringLiteral("UPDATE modules SET displaytext = displaytext")));
        QVERIFY2(q.lastError().text().contains(QLatin1String("permission denied")), qPrintable(q.lastError().text()));
        QVERIFY(cluster->psql({QStringLiteral("UPDATE modules SET displaytext = displaytext")}, QStringLiteral("demo"))
                    .isEmpty());
        QTRY_COMPARE(watcher.of_reloadcount(), 1);
    }

#ifdef ZEMEXP_DEMO_BINARY
    void demoFromTheServer_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %s: the socket directory
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: the demo shows its window
        const QString options = QStringLiteral("host=%s port=5432 dbname=app user=modules_reader");
        QTest::newRow("whole table") << QStringList{"--modules-sql", "QPSQL", options} << readerpassword << "";
        QTest::newRow("a role's rows") << QStringList{"--modules-sql", "QPSQL", options, "--role", "clerk"}
                                       << readerpassword << "";
        QTest::newRow("wrong password") << QStringList{"--modules-sql", "QPSQL", options} << "wrong-secret"
                                        << "cannot connect: .*password authentication failed";
        QTest::newRow("unknown database")
            << QStringList{"--modules-sql", "QPSQL", "host=%s port=5432 dbname=nosuch user=modules_reader"}
            << readerpassword << "database 'nosuch' .*cannot connect: .*nosuch.* does not exist";
        QTest::newRow("server not running")
            << QStringList{"--modules-sql", "QPSQL", "host=%s/elsewhere port=5432 dbname=app user=modules_reader"}
            << readerpassword << "cannot connect: .*(No such file|could not connect)";
        QTest::newRow("password on the command line")
            << QStringList{"--modules-sql", "QPSQL", "host=%s dbname=app password=shown"} << ""
            << "a password on the command line can be read by every user";
        QTest::newRow("unknown driver") << QStringList{"--modules-sql", "QNOSUCH", options} << ""
                                        << "no Qt SQL driver";
        QTest::newRow("no options") << QStringList{"--modules-sql", "QPSQL"} << ""
                                    << "needs the connection options";
        QTest::newRow("role without a server") << QStringList{"--role", "clerk"} << ""
                                               << "--role only applies";
    }
    void demoFromTheServer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(QString, message);
        for (QString& a : arguments)
            a.replace(QLatin1String("%s"), cluster->socketdir());
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const demorun r = rundemo(arguments + QStringList{QStringLiteral("--screenshot"), shot}, password);
        if (message.isEmpty()) {
            QVERIFY2(r.exitcode == 0, qPrintable(r.errlines.join(QLatin1Char('\n'))));
            QVERIFY(QFile::exists(shot));
            return;
        }
        QCOMPARE(r.exitcode, 2);
        QCOMPARE(r.errlines.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^zemexp-demo: .*") + message).match(r.errlines[0]).hasMatch(),
                 qPrintable(r.errlines[0]));
        QVERIFY(!r.errlines[0].contains(QLatin1String("secret")) && !r.errlines[0].contains(QLatin1String("shown")));
    }
#endif

    // Last, as it restarts the server: a lost connection is said once, the last table stays, and
    // after the reconnection a reload picks up what changed meanwhile; a host that deletes the watcher
    // as it says it is back gets no reload after.
    void lostConnectionIsRegained_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addRow("kept") << false;
        QTest::addRow("deleted once back") << true;
    }
    void lostConnectionIsRegained()
    {
        QFETCH(bool, deleted);
        const QString lossy = QStringLiteral("lossy, ") + QLatin1String(QTest::currentDataTag()); // one per row
        QVERIFY2(readerconnect(lossy).isEmpty(), "no connection");
        moduletable t;
        QString why;
        QVERIFY(t.ds.of_importsql(connection(lossy), QStringLiteral("modules"), &why) == 1);
        const QString before = t.ds.getitemstring(t.ds.of_findfirst(t.ds.columnindex(QStringLiteral("node")), 1),
                                                  QStringLiteral("displaytext"));
        auto watcher = std::make_unique<sqlmodulewatcher>();
        watcher->of_setchecks(50, 50);
        watcher->of_setreloader([&] {
            QString error;
            return t.ds.of_importsql(connection(lossy), QStringLiteral("modules"), &error) == 1 ? QString() : error;
        });
        QSignalSpy lost(watcher.get(), &sqlmodulewatcher::connectionlost);
        QSignalSpy back(watcher.get(), &sqlmodulewatcher::reconnected);
        if (deleted)
            QObject::connect(watcher.get(), &sqlmodulewatcher::reconnected, [&watcher] { watcher.reset(); });
        QVERIFY(watcher->of_listen(connection(lossy), QStringLiteral("zemexp_modules"), &why) == 1);

        QVERIFY(cluster->stop());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QSocketNotifier: Invalid socket")));
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY2(lost.at(0).at(0).toString().contains(QLatin1String("connection lost")),
                 qPrintable(lost.at(0).at(0).toString()));
        QVERIFY(!lost.at(0).at(0).toString().contains(pgcluster::password()));
        QCOMPARE(t.ds.rowcount(), 3); // the last table stays
        QTest::qWait(300);            // retries fail while the server is down, and are not said again
        QCOMPARE(lost.count(), 1);

        QVERIFY(cluster->start());
        // A change while the watcher is not yet back.
        QSqlDatabase::database(QStringLiteral("admin"), false).close();
        QVERIFY(QSqlDatabase::database(QStringLiteral("admin"), false).open());
        const QString meanwhile = QStringLiteral("Meanwhile, ") + QLatin1String(QTest::currentDataTag());
        QSqlQuery admin(connection(QStringLiteral("admin")));
        admin.prepare(QStringLiteral("UPDATE modules SET displaytext = ? WHERE node = 1"));
        admin.addBindValue(meanwhile);
        QVERIFY(admin.exec());
        QTRY_COMPARE(back.count(), 1);
        const auto node1 = [&t] {
            return t.ds.getitemstring(t.ds.of_findfirst(t.ds.columnindex(QStringLiteral("node")), 1),
                                      QStringLiteral("displaytext"));
        };
        if (deleted) {
            QVERIFY(!watcher);
            QTest::qWait(300); // far past the reload's delay
            QCOMPARE(node1(), before);
            return;
        }
        QTRY_COMPARE(node1(), meanwhile);
        QVERIFY(watcher->of_isconnected());
    }

private:
    // Runs scripts/make-modules-db --postgres on `dbname` as the superuser, the reader's password given.
    QString makemodulesdb(const QString& dbname) const
    {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), pgcluster::password());
        env.insert(QStringLiteral("MODULES_READER_PASSWORD"), readerpassword);
        env.insert(QStringLiteral("PATH"), pgcluster::bindir() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                     .arg(cluster->socketdir())
                                     .arg(pgcluster::port())
                                     .arg(dbname, pgcluster::user());
        script.start(QStringLiteral(ZEMEXP_SOURCE_DIR "/scripts/make-modules-db"), {QStringLiteral("--postgres"), conninfo});
        if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
            return QStringLiteral("make-modules-db failed: ") + QString::fromLocal8Bit(script.readAll());
        return {};
    }

    // Opens connection `name` to `dbname` as the reader.
    QString readerconnect(const QString& name, const QString& dbname = QStringLiteral("app")) const
    {
        return cluster->connect(name, dbname, reader, readerpassword);
    }

    std::unique_ptr<pgcluster> cluster;
};

ZEMEXP_TEST_MAIN(test_server)
#include "test_server.moc"

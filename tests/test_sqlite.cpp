#include "explorerfixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// A database file with a "modules" table of the module table's columns (and one extra).
QString makedb(const QTemporaryDir& dir, const QStringList& statements)
{
    const QString path = dir.filePath(QStringLiteral("modules.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return path;
}

const QString createtable = QStringLiteral(
    "CREATE TABLE modules (id INTEGER PRIMARY KEY, parentnode INTEGER, node INTEGER, displaytext TEXT, "
    "tabtext TEXT, classname TEXT, staticclass INTEGER, sortorder INTEGER, pictureindex TEXT, "
    "selectedpictureindex TEXT, expanded INTEGER)");
const QString rows = QStringLiteral(
    "INSERT INTO modules (parentnode, node, displaytext, classname, sortorder, expanded) VALUES "
    "(0, 1, 'Home', 'u_rec', 1, 1), (0, 2, 'Orders', 'u_rec', 2, 1), (2, 3, 'Open orders', 'u_rec', NULL, 0)");

} // namespace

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
        QCOMPARE(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why), 1);
        QCOMPARE(t.ds.rowcount(), 3);
        QVERIFY(!t.ds.getitemnumber(3, QStringLiteral("sortorder")));
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(t), 1);
        QCOMPARE(w.label(1), QStringLiteral("Home"));
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Orders"));
    }

    void queryWithBoundValues()
    {
        QTemporaryDir dir;
        const QString path = makedb(dir, {createtable, rows});
        moduletable t;
        QString why;
        const QString evil = QStringLiteral("0 OR 1=1");
        QCOMPARE(t.ds.of_importsqlitequery(path, QStringLiteral("SELECT * FROM modules WHERE parentnode = ?"),
                                           {evil}, &why), 1);
        QCOMPARE(t.ds.rowcount(), 0); // the text is a value, never SQL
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
        QTest::newRow("missing file") << QStringList{} << "modules" << "no such file";
        QTest::newRow("no such table") << QStringList{createtable} << "nodes" << "no table 'nodes'";
        QTest::newRow("a name that is not a table") << QStringList{createtable, rows}
                                                    << "modules; DROP TABLE modules" << "no table";
        QTest::newRow("missing column") << QStringList{QStringLiteral("CREATE TABLE modules (node INTEGER, displaytext TEXT)")}
                                        << "modules" << "missing column 'parentnode'";
        QTest::newRow("text in a number column")
            << QStringList{createtable, QStringLiteral("INSERT INTO modules (node, displaytext) VALUES ('x', 'A')")}
            << "modules" << "row 1, column 'node': expected a number";
    }
    void faultsLeaveTheRowsAlone()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, table);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = statements.isEmpty() ? dir.filePath(QStringLiteral("absent.db")) : makedb(dir, statements);
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        QCOMPARE(t.ds.of_importsqlite(path, table, &why), -1);
        QVERIFY2(why.startsWith(path + QStringLiteral(": ")), qPrintable(why));
        QVERIFY2(why.contains(message), qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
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
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("UPDATE modules SET displaytext = 'x'")));
            moduletable t;
            QString why;
            QCOMPARE(t.ds.of_importsqlite(path, QStringLiteral("modules"), &why), -1);
            QVERIFY2(why.contains(QStringLiteral("locked")), qPrintable(why));
            QCOMPARE(t.ds.rowcount(), 0);
            q.exec(QStringLiteral("ROLLBACK"));
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
};

ZEMEXP_TEST_MAIN(test_sqlite)
#include "test_sqlite.moc"

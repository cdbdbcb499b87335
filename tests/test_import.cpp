#include "explorerfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Fails the current test on any Qt warning: a refused file gives a message, not a console line.
void nowarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

QString writefile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("modules.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

const QByteArray onerow = R"([{"parentnode": 0, "node": 1, "displaytext": "Home"}])";

} // namespace

class test_import : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { testinit(); }
    void cleanup() { cleanupwindows(); }

    // Only a regular file within the read limit is read: a FIFO would block in open(), a device
    // would be read until memory runs out. Each gives one message naming the file.
    void fileThatIsNoTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory") << "directory" << "is a directory, not a file";
        QTest::newRow("FIFO") << "fifo" << "is not a regular file (a pipe, socket or device cannot be imported)";
        QTest::newRow("endless device") << "device" << "is not a regular file (a pipe, socket or device cannot be imported)";
        QTest::newRow("no file name") << "empty" << "no file name given";
        QTest::newRow("missing") << "missing" << "no such file";
        QTest::newRow("over a set limit") << "limit" << "is 53 bytes, larger than the read limit of 16 bytes";
        QTest::newRow("2 GiB (sparse)") << "sparse" << "is 2 GiB, larger than the read limit of 1 GiB";
    }
    void fileThatIsNoTable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("modules.json"));
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("empty")) {
            path.clear();
        } else if (kind == QLatin1String("limit")) {
            path = writefile(dir, onerow);
            t.ds.of_setreadlimit(16);
        } else if (kind == QLatin1String("sparse")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(2) << 30)); // no blocks written
        }
        nowarnings();
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(path, &why), -1);
        QCOMPARE(why, path + QStringLiteral(": ") + message);
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
    }

    // Each fault gives one located message and leaves the table as it was; the parse stops at the
    // first thing a module table cannot hold, so deep nesting costs nothing.
    void badText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate key") << QByteArray("[{\"node\": 1},\n {\"node\": 2, \"displaytext\": \"A\", \"node\": 3}]")
                                       << "line 2, column 40: row 2: the key 'node' appears twice";
        QTest::newRow("duplicate key, other case") << QByteArray(R"([{"node": 1, "NODE": 2}])")
                                                   << "line 1, column 20: row 1: the key 'NODE' appears twice";
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"displaytext\": \"caf\xC3\"}]")
                                       << "line 1, column 22: a text that is not valid UTF-8";
        QTest::newRow("overlong UTF-8") << QByteArray("[{\"displaytext\": \"\xC0\xAF\"}]")
                                        << "line 1, column 19: a text that is not valid UTF-8";
        QTest::newRow("number out of range") << QByteArray("[\n{\"node\": 1e400}]")
                                             << "line 2, column 10: a number out of range";
        QTest::newRow("number too small") << QByteArray("[{\"node\": 1e-400}]")
                                          << "line 1, column 11: a number out of range";
        QTest::newRow("NUL byte after the rows") << QByteArray("[{}]\0\0", 6) << "line 1, column 5: ";
        QTest::newRow("lone surrogate escape") << QByteArray(R"([{"displaytext": "\udc00x"}])")
                                               << "line 1, column 27: row 1, column 'displaytext': a \\u escape of a "
                                                  "lone surrogate is no character";
        QTest::newRow("nesting 100,000 deep") << QByteArray(R"([{"node": )") + QByteArray(100000, '[') +
                                                     QByteArray(100000, ']') + "}]"
                                              << "line 1, column 11: row 1, column 'node': expected a number";
        QTest::newRow("rows nested 100,000 deep") << QByteArray(100000, '[') + QByteArray(100000, ']')
                                                  << "line 1, column 2: row 1: expected an object";
        QTest::newRow("text after the rows") << QByteArray("[] x") << "line 1, column 4: ";
        QTest::newRow("empty") << QByteArray("") << "line 1, column 1: no JSON text (expected an array of rows)";
        QTest::newRow("a number in a text column") << QByteArray("[{\"classname\": 5}]")
                                                   << "line 1, column 16: row 1, column 'classname': expected a text";
        QTest::newRow("true in a number column") << QByteArray("[{\"node\": true}]")
                                                 << "line 1, column 15: row 1, column 'node': expected a number";
        QTest::newRow("column after a non-ASCII text")
            << QByteArray("[{\"displaytext\": \"\xC3\xA9t\xC3\xA9\", \"node\": \"x\"}]")
            << "line 1, column 36: row 1, column 'node': expected a number";
    }
    void badText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = writefile(dir, json);
        nowarnings();
        moduletable t;
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(path, &why), -1);
        QVERIFY2(why.startsWith(path + QStringLiteral(": ") + message), qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
        // The text in memory gives the same message.
        QString inmemory;
        QCOMPARE(t.ds.of_importjson(json, &inmemory), -1);
        QCOMPARE(path + QStringLiteral(": ") + inmemory, why);
    }

    void goodTextLoads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("node");
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF[{\"node\": 1, \"displaytext\": \"Home\"}]")
                                               << "Home" << 1.0;
        QTest::newRow("keys in any case") << QByteArray(R"([{"NODE": 2, "DisplayText": "Orders"}])") << "Orders" << 2.0;
        QTest::newRow("escapes and non-ASCII")
            << QByteArray("[{\"node\": 3, \"displaytext\": \"Caf\\u00e9 \\\"\\ud83d\\ude00\\\"\"}]")
            << QString::fromUtf8("Caf\xC3\xA9 \"\xF0\x9F\x98\x80\"") << 3.0;
        QTest::newRow("large whole number") << QByteArray(R"([{"node": 9007199254740993, "displaytext": "Big"}])")
                                            << "Big" << 9007199254740992.0;
        QTest::newRow("exponent") << QByteArray(R"([{"node": 2.5e2, "displaytext": "E"}])") << "E" << 250.0;
        QTest::newRow("zero with a large exponent") << QByteArray(R"([{"node": 0e308, "displaytext": "Z"}])")
                                                    << "Z" << 0.0;
        QTest::newRow("smallest double") << QByteArray(R"([{"node": 4.9e-324, "displaytext": "D"}])") << "D"
                                         << 4.9e-324;
        QTest::newRow("decimal rounded exactly") << QByteArray(R"([{"node": 0.1000000000000000055511151231257827, "displaytext": "R"}])")
                                                 << "R" << 0.1;
    }
    void goodTextLoads()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QFETCH(double, node);
        moduletable t;
        QString why;
        QVERIFY2(t.ds.of_importjson(json, &why) == 1, qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), label);
        QCOMPARE(t.ds.getitemnumber(1, QStringLiteral("node")), std::optional<double>(node));
    }

    // A file larger than memory would hold, with the limit raised: read in pieces and refused at its
    // first byte, so nothing like its size is ever allocated.
    void hugeFileIsReadInPieces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("modules.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(2) << 30));
        f.close();
        moduletable t;
        t.ds.of_setreadlimit(qint64(4) << 30);
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(path, &why), -1);
        QVERIFY2(why.startsWith(path + QStringLiteral(": line 1, column 1: ")), qPrintable(why));
    }

    void textThatIsNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE[\0]\0", 6);
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0[\0]", 6);
        QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0[\0\0\0]", 12);
    }
    void textThatIsNotUtf8()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = writefile(dir, bytes);
        nowarnings();
        moduletable t;
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(path, &why), -1);
        QVERIFY2(why.startsWith(path + QStringLiteral(": ")) && why.contains(QLatin1String("must be UTF-8")),
                 qPrintable(why));
    }
};

ZEMEXP_TEST_MAIN(test_import)
#include "test_import.moc"

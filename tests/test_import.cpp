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

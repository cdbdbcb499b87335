// Replays every saved fuzz input (the seeds in fuzz/corpus/<target>/ and the faults kept in
// fuzz/crashes/<target>/) through the same checks the fuzz targets make, so that a fault once found
// stays covered by the ordinary test suite without a libFuzzer build.

#include "fuzzlogic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString fuzzdir = QStringLiteral(ZEMEXP_FUZZ_DIR);

// An empty text means the invariants held, but an unknown target returns one too. `known` tells
// the two apart, so a caller has to look at it first.
QString check(const QString& target, const QByteArray& bytes, bool* known)
{
    *known = true;
    if (target == QLatin1String("fuzz_importjson"))
        return zemexp::fuzz::checkimportjson(bytes);
    if (target == QLatin1String("fuzz_treedata"))
        return zemexp::fuzz::checktreedata(bytes);
    if (target == QLatin1String("fuzz_find"))
        return zemexp::fuzz::checkfind(bytes);
    if (target == QLatin1String("fuzz_quickopen"))
        return zemexp::fuzz::checkquickopen(bytes);
    if (target == QLatin1String("fuzz_state"))
        return zemexp::fuzz::checkstate(bytes);
    *known = false;
    return {};
}

} // namespace

class test_fuzzreplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTargetHasSeeds()
    {
        // Guards against a wrong ZEMEXP_FUZZ_DIR, which would otherwise replay nothing and pass.
        for (const char* target : {"fuzz_importjson", "fuzz_treedata", "fuzz_find", "fuzz_quickopen", "fuzz_state"}) {
            const QDir dir(fuzzdir + QStringLiteral("/corpus/") + QLatin1String(target));
            QVERIFY2(!dir.entryList(QDir::Files).isEmpty(), qPrintable(dir.path() + QStringLiteral(" has no seeds")));
        }
    }

    // Qt Test calls this before replay() and runs that once per row. Each file becomes its own
    // row, named by kind, target and file as in "crashes/fuzz_state/a", so a failure names its
    // input.
    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const char* kind : {"corpus", "crashes"}) {
            // A folder that does not exist lists no entries and adds no rows, so having no crashes
            // folder is fine.
            const QDir top(fuzzdir + QLatin1Char('/') + QLatin1String(kind));
            for (const QString& target : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                const QDir dir(top.filePath(target));
                for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
                    const QString name = QLatin1String(kind) + QLatin1Char('/') + target + QLatin1Char('/') + file;
                    QTest::newRow(qPrintable(name)) << target << dir.filePath(file);
                }
            }
        }
    }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path + QStringLiteral(": ") + file.errorString()));
        bool known = false;
        const QString broken = check(target, file.readAll(), &known);
        // Comes before the check of `broken`: a folder named after no target would otherwise pass
        // with its empty text.
        QVERIFY2(known, qPrintable(QStringLiteral("no fuzz target is called '%1'").arg(target)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }
};

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // A value already in the environment is kept, so the test can still be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test_fuzzreplay tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_fuzzreplay.moc"

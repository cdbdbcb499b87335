/*
 * Runs the demo binary as a separate process and judges it from outside: by its exit code, its
 * output lines, the pictures it writes and the session file it leaves. The tests go through
 * rundemo, which starts the program on an offscreen screen of fixed size and returns a demorun.
 * Standard error is filtered through meaningful where a window is shown and compared raw where the
 * run must stop before one. The picture helpers tell a real window from a blank one and locate
 * what changed between two. Files a test writes go into a temporary directory of its own, so no
 * test depends on another's results.
 */
#include "explorerfixture.h"

#include <zemexp/controller/explorerstate.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zemexp::test;

namespace {

// The order is the one in which the tour reports its pictures, not the numeric one: 14 comes
// before 13. Positions matter as well: the tests below use indexes 1 to 4 directly and apply a
// smaller minimum size from index 7 on, so a name inserted early shifts all of these.
const QStringList tourpictures{QStringLiteral("01-start.png"),         QStringLiteral("02-folder.png"),
                               QStringLiteral("03-edit-mode.png"),     QStringLiteral("04-placeholder.png"),
                               QStringLiteral("05-back-menu.png"),     QStringLiteral("06-too-many.png"),
                               QStringLiteral("07-dark-palette.png"),  QStringLiteral("08-right-to-left.png"),
                               QStringLiteral("09-800x600.png"),       QStringLiteral("10-go-menu.png"),
                               QStringLiteral("11-restarted.png"),     QStringLiteral("12-quick-open.png"),
                               QStringLiteral("14-table-changed.png"), QStringLiteral("13-german.png"),
                               QStringLiteral("15-home-800x600.png"),  QStringLiteral("16-back-menu-point.png")};

// Outcome of one demo process, filled in by rundemo after the process has ended or been killed.
struct demorun {
    // True when the process both started and ended within the time limit. The other fields
    // describe a complete run only in that case.
    bool finished = false;
    // Stays distinct from the codes the tests expect (0, 1 and 2): a crash or a kill after the
    // time limit gives -1.
    int exitcode = -1;
    QString out;
    QString err;
};

// The offscreen screen the demo runs on: a common desktop size (the platform's own is 800x800).
const QSize demoscreen(1920, 1080);

// Runs the demo binary offscreen with its own runtime directory (Qt complains on stderr without one).
demorun rundemo(const QStringList& arguments, const QMap<QString, QString>& extraenv = {})
{
    // Must outlive the process: it holds the screen configuration and serves as the runtime
    // directory, and it is deleted when this function returns.
    QTemporaryDir runtime;
    QFile config(runtime.filePath(QStringLiteral("screens.json")));
    if (config.open(QIODevice::WriteOnly)) {
        // The two placeholders take the width and height in that order, here 1920 and 1080. A
        // device pixel ratio of 1 and equal DPI values keep the screen itself unscaled, so scaling
        // comes only from the environment.
        config.write(QStringLiteral(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": %1, "height": %2,
                                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(demoscreen.width())
                         .arg(demoscreen.height())
                         .toUtf8());
        // Closing flushes the text to disk before the child process reads it.
        config.close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen plugin takes its screen layout from the file named after the platform name.
    // The rest of the environment is inherited from the test process.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    // Applied after the platform setting, so a caller could replace that one, but before the
    // runtime directory, which stays the one made here.
    for (auto it = extraenv.cbegin(); it != extraenv.cend(); ++it)
        env.insert(it.key(), it.value());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZEMEXP_DEMO_BINARY), arguments);
    demorun r;
    // A failed start skips the second wait. The limit of 120000 ms, two minutes, has to cover a
    // whole tour with all its pictures.
    r.finished = process.waitForStarted() && process.waitForFinished(120000);
    // The second wait lets the killed process end, so its exit status and remaining output can be
    // read below.
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    // exitCode() has a meaning only after a normal exit, so the status is asked first.
    r.exitcode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// The non-empty lines of `text`, without the offscreen platform's notices about what it cannot do.
QStringList meaningful(const QString& text)
{
    // A notice is dropped only if the whole trimmed line equals one of these. A longer line that
    // merely contains such a text is kept and makes a test fail.
    static const QStringList platformnoise{QStringLiteral("This plugin does not support raise()"),
                                           QStringLiteral("This plugin does not support grabbing the keyboard"),
                                           QStringLiteral("This plugin does not support propagateSizeHints()")};
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!platformnoise.contains(line.trimmed()))
            lines << line;
    }
    return lines;
}

// Gives an empty array when the file cannot be opened, so the failure shows up in the caller's
// check of the content.
QByteArray readall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts different pixel values over the whole picture; a flat fill gives 1 and an image that was
// not loaded gives 0.
int distinctcolours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Bounding box of the pixels in which two pictures of the same size differ.
QRect difference(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle, which a union ignores, so identical pictures give an empty box.
    // If pixels (10,20) and (30,25) differ, the box is x 10, y 20, width 21, height 6, with
    // right() 30 and bottom() 25.
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A real window picture: big enough for the window and not a flat fill.
void checkpicture(const QString& path, QImage& image, QSize least = {1000, 700})
{
    // A failing QVERIFY2 leaves only this helper. The failure is recorded, but the calling test
    // goes on with whatever `image` holds then. Existence is tested before loading so that the
    // message separates a picture never written from a damaged one.
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" was not written")));
    QVERIFY2(image.load(path), qPrintable(path + QStringLiteral(" is not a readable image")));
    QVERIFY2(image.width() >= least.width() && image.height() >= least.height(),
             qPrintable(QStringLiteral("%1 is only %2x%3").arg(path).arg(image.width()).arg(image.height())));
    const int colours = distinctcolours(image);
    // Text, icons and shading together give a window well over 64 colours, while a blank or barely
    // painted one stays below.
    QVERIFY2(colours > 64, qPrintable(QStringLiteral("%1 has only %2 colours").arg(path).arg(colours)));
}

// The paths are joined as adjacent string literals at compile time, so the macro has to expand to
// a literal.
QString sourcemodules()
{
    return QStringLiteral(ZEMEXP_SOURCE_DIR "/demo/modules.json");
}

} // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the slot of the same
// name without that ending. A row runs the test once with its own temporary directory.
class test_demo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row.
    void init() { testinit(); }

    // Runs the demo three times on one session file: with a valid state, with the same file but
    // told to ignore it, and with a broken file. Each run saves on closing, so reading the file
    // afterwards shows what the window held.
    void demoRestoresItsLastSessionAndFreshSkipsIt()
    {
        QTemporaryDir dir;
        const QString session = dir.filePath(QStringLiteral("session.json"));
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        zemexp::explorerstate st;
        QVariantList edits;
        // Eight rows of five columns, alike in the last column except for row 2, which says
        // "typed". That single odd cell is the one looked for after the round trip.
        for (int r = 0; r < 8; ++r)
            edits.append(QStringList{QString::number(r), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("1"),
                                     r == 2 ? QStringLiteral("typed") : QStringLiteral("Open")});
        st.modules = {{1, QStringLiteral("u_home"), QStringLiteral("Home"), {}},
                      {21, QStringLiteral("u_orders"), QStringLiteral("Orders"), {{QStringLiteral("edits"), edits}}},
                      {31, QStringLiteral("u_systemstatus"), QStringLiteral("System status"), {}}};
        // Module 21 is neither first nor last in the list, and the back list is not in ascending
        // order, so falling back to defaults or sorting would be noticed.
        st.front = st.selected = 21;
        st.back = {31, 1};
        QFile file(session);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(st.of_encode());
        // The content has to be on disk before the demo opens the file.
        file.close();

        // The state is written again when the window closes: what was restored is in it.
        demorun r = rundemo({QStringLiteral("--session-file"), session, QStringLiteral("--screenshot"), shot});
        QVERIFY2(r.exitcode == 0, qPrintable(r.err));
        QCOMPARE(meaningful(r.err), QStringList());
        std::optional<zemexp::explorerstate> saved = zemexp::explorerstate::of_decode(readall(session));
        QVERIFY(saved);
        // Guards the access to modules[1] below, which relies on the saved modules keeping their
        // order.
        QCOMPARE(saved->modules.size(), size_t(3));
        QCOMPARE(saved->front, 21);
        QCOMPARE(saved->back, (std::vector<double>{31, 1}));
        // value() yields an empty default for a missing key or index, so lost edits end in a
        // failed comparison with "typed" and not in an out-of-range access.
        QCOMPARE(saved->modules[1].state.value(QStringLiteral("edits")).toList().value(2).toStringList().value(4),
                 QStringLiteral("typed"));

        // The file still holds three modules from the first run. A count of one afterwards shows
        // both that they were ignored and that the fresh state replaced them.
        r = rundemo({QStringLiteral("--fresh"), QStringLiteral("--session-file"), session,
                     QStringLiteral("--screenshot"), shot});
        QVERIFY2(r.exitcode == 0, qPrintable(r.err));
        saved = zemexp::explorerstate::of_decode(readall(session));
        QVERIFY(saved);
        QCOMPARE(saved->modules.size(), size_t(1)); // the first module only

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The JSON stops right after a key, so it cannot be parsed. An unreadable session must not
        // keep the demo from starting: exit code 0, with one line on standard error to say so.
        file.write("{\"format\":\"zemexp-explorer-state\",\"version\":");
        file.close();
        r = rundemo({QStringLiteral("--session-file"), session, QStringLiteral("--screenshot"), shot});
        QCOMPARE(r.exitcode, 0);
        QCOMPARE(meaningful(r.err).size(), 1);
        QVERIFY2(r.err.contains(QStringLiteral("was not restored")), qPrintable(r.err));
    }

    // Checks a complete tour from its printed list down to the pixels: order and names first, then
    // each picture alone, then all pairs, and last the one pair whose difference is known.
    void tourPicturesEveryStep()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The test does not create this directory; the tour has to do so itself.
        const QString out = dir.filePath(QStringLiteral("tour"));
        const demorun r = rundemo({QStringLiteral("--tour"), out});
        QVERIFY2(r.finished, "the tour did not finish");
        QVERIFY2(r.exitcode == 0, qPrintable(QStringLiteral("exit code %1: %2").arg(r.exitcode).arg(r.err)));
        QCOMPARE(meaningful(r.err), QStringList());

        // Written in this order, each reported once.
        QStringList expected;
        // The demo prints full paths, one per line, so the expected lines are built with the
        // output directory in front.
        for (const QString& name : tourpictures)
            expected << QDir(out).filePath(name);
        QCOMPARE(meaningful(r.out), expected);

        // Sized up front because checkpicture loads each image into its slot by reference.
        std::vector<QImage> images(static_cast<size_t>(tourpictures.size()));
        // The right-to-left and small-window steps show the window at the screen's size or 800x600.
        for (qsizetype i = 0; i < tourpictures.size(); ++i)
            checkpicture(expected[i], images[static_cast<size_t>(i)], i >= 7 ? QSize(800, 600) : QSize(1000, 700));
        // Compares each pair once, 120 pairs for 16 pictures. Two equal pictures would mean that a
        // step changed nothing visible.
        for (size_t i = 0; i < images.size(); ++i) {
            for (size_t j = i + 1; j < images.size(); ++j)
                QVERIFY2(images[i] != images[j], qPrintable(tourpictures[qsizetype(i)] + QStringLiteral(" equals ") +
                                                            tourpictures[qsizetype(j)]));
        }

        // The Back menu is the only thing between the placeholder's picture and the menu's, and it
        // hangs below the Back button: composed at the top left, not somewhere else or not at all.
        const QImage& placeholder = images[3];
        const QImage& menu = images[4];
        // difference() reads both pictures at the first one's coordinates, so the sizes must agree
        // before it is called.
        QCOMPARE(menu.size(), placeholder.size());
        const QRect changed = difference(placeholder, menu);
        QVERIFY(!changed.isEmpty());
        // For a picture of 1000x700 the change must end left of x = 250 and above y = 233, which
        // keeps it in the top left corner.
        QVERIFY2(changed.right() < menu.width() / 4 && changed.bottom() < menu.height() / 3,
                 qPrintable(QStringLiteral("pictures differ in (%1,%2 %3x%4)")
                                .arg(changed.x())
                                .arg(changed.y())
                                .arg(changed.width())
                                .arg(changed.height())));
        // The lower bound complements the corner check: a change of only a few pixels would
        // satisfy that one too.
        QVERIFY2(changed.width() > 60 && changed.height() > 40, "the menu is missing from its picture");
    }

    // The tour checks what each step shows: a table in which Orders is no editable table stops it there.
    void tourStopsAtAStepThatDoesNotShowItsPoint()
    {
        QFile source(sourcemodules());
        QVERIFY(source.open(QIODevice::ReadOnly));
        QJsonArray rows = QJsonDocument::fromJson(source.readAll()).array();
        bool changed = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows[i].toObject();
            if (row.value(QStringLiteral("displaytext")) == QStringLiteral("Orders")) {
                // The table stays valid, so loading succeeds and the run gets as far as the step
                // that needs Orders. toObject() returns a copy, hence the row is written back into
                // the array.
                row.insert(QStringLiteral("classname"), QStringLiteral("u_home"));
                rows[i] = row;
                changed = true;
            }
        }
        // Makes sure the shipped table still has a row called Orders; otherwise the tour would run
        // on an unaltered table.
        QVERIFY(changed);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("modules.json"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(rows).toJson());
        file.close();

        const QString out = dir.filePath(QStringLiteral("tour"));
        const demorun r = rundemo({QStringLiteral("--modules"), table, QStringLiteral("--tour"), out});
        QVERIFY(r.finished);
        // A failed tour step gives 1, whereas a table or argument that cannot be used gives 2.
        QCOMPARE(r.exitcode, 1);
        QCOMPARE(meaningful(r.err), QStringList{QStringLiteral(
                                        "zemexp-demo: tour step 03-edit-mode: Orders did not open the orders module")});
        // The second picture exists and the third does not: the check of a step comes before its
        // picture is saved, and earlier pictures are kept.
        QVERIFY(QFile::exists(QDir(out).filePath(tourpictures[1])));
        QVERIFY(!QFile::exists(QDir(out).filePath(tourpictures[2])));
    }

    void badModuleTable_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: the file does not exist
        QTest::addColumn<QString>("place");      // a pattern for what follows the file's name
        // The comma after the number 2 is missing on the third line of the text. The column is
        // left open, and the closing \S asks only that some explanation follows.
        QTest::newRow("malformed JSON") << QByteArray("[\n  {\"node\": 1, \"displaytext\": \"Home\"},\n"
                                                      "  {\"node\": 2 \"displaytext\": \"Orders\"}\n]\n")
                                        << QStringLiteral(": line 3, column \\d+: \\S");
        // Rows are counted from 1 in the message: the second object has its node as a string, and
        // it is reported as row 2.
        QTest::newRow("wrong column type")
            << QByteArray("[{\"node\": 1, \"displaytext\": \"Home\"}, {\"node\": \"2\", \"displaytext\": \"Orders\"}]")
            << QStringLiteral(": line 1, column \\d+: row 2, column 'node': expected a number$");
        QTest::newRow("unknown column") << QByteArray("[{\"node\": 1, \"displaytext\": \"Home\", \"colour\": \"red\"}]")
                                        << QStringLiteral(": line 1, column \\d+: row 1: unknown column 'colour'$");
        QTest::newRow("missing file") << QByteArray() << QStringLiteral(": no such file$");
    }
    void badModuleTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, place);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("my modules.json"));
        // Null and empty differ here: a default-constructed QByteArray means that no file is
        // written. The QFile closes at the end of this block, before the demo reads the table.
        if (!content.isNull()) {
            QFile file(table);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const demorun r = rundemo({QStringLiteral("--modules"), table, QStringLiteral("--screenshot"), shot});
        QVERIFY(r.finished);
        QCOMPARE(r.exitcode, 2);
        QCOMPARE(r.out, QString());
        // One line and nothing else: no warnings, no window (the platform would have had its say).
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Uses the unfiltered lines, so even one of the notices that meaningful() drops would fail
        // the test.
        QCOMPARE(lines.size(), 1);
        // The path is escaped because its dots would otherwise match any character. The space in
        // the file name shows that the path is reported whole.
        const QRegularExpression expected(QStringLiteral("^zemexp-demo: ") + QRegularExpression::escape(table) + place);
        QVERIFY2(expected.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY(!QFile::exists(shot));
    }

    // Arguments that name no usable table: one line saying what is wrong, exit code 2, no window.
    void badModuleArguments_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %d: a temporary directory, %db: the shipped database
        QTest::addColumn<QString>("message");
        // bad.json is never created, yet the message is about the combination, so the conflict is
        // reported before any file is looked at.
        QTest::newRow("two sources") << QStringList{"--modules", "%d/bad.json", "--modules-db", "%db"}
                                     << "--modules, --modules-db and --modules-sql cannot be combined: give one "
                                        "source of the module table";
        QTest::newRow("file and server") << QStringList{"--modules-db", "%db", "--modules-sql", "QPSQL", "dbname=x"}
                                         << "--modules, --modules-db and --modules-sql cannot be combined: give one "
                                            "source of the module table";
        QTest::newRow("stray argument") << QStringList{"--modules-db", "%db", "extra"} << "unexpected argument 'extra'";
        QTest::newRow("empty --modules") << QStringList{"--modules", ""} << "--modules needs a file name";
        QTest::newRow("empty --modules-db") << QStringList{"--modules-db", ""} << "--modules-db needs a file name";
        // Opening a pipe for reading normally blocks until something writes to it. The demo has to
        // refuse it by its file type, or the run would hang until the time limit.
        QTest::newRow("FIFO as --modules") << QStringList{"--modules", "%d/fifo"}
                                           << "%d/fifo: is not a regular file (a pipe, socket or device cannot be "
                                              "imported)";
        QTest::newRow("FIFO as --modules-db") << QStringList{"--modules-db", "%d/fifo"}
                                              << "%d/fifo: is not a regular file (a pipe, socket or device cannot be "
                                                 "imported)";
        // Reading this device never reaches an end, so it too has to be refused before its content
        // is read.
        QTest::newRow("endless device") << QStringList{"--modules", "/dev/zero"}
                                        << "/dev/zero: is not a regular file (a pipe, socket or device cannot be "
                                           "imported)";
        QTest::newRow("directory as database") << QStringList{"--modules-db", "%d"} << "%d: is a directory, not a file";
        QTest::newRow("UTF-16 table") << QStringList{"--modules", "%d/utf16.json"}
                                      << "%d/utf16.json: the text is UTF-16 or UTF-32 (it starts with that byte order "
                                         "mark); a module table must be UTF-8";
    }
    void badModuleArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Made for every row, though only the two FIFO rows use it; a result of 0 means success.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        QFile utf16(dir.filePath(QStringLiteral("utf16.json")));
        QVERIFY(utf16.open(QIODevice::WriteOnly));
        // The length is given because the text contains zero bytes, at which a plain string would
        // end. The bytes are the little-endian byte order mark FF FE followed by "[]" in UTF-16.
        utf16.write(QByteArray("\xFF\xFE[\0]\0", 6));
        utf16.close();
        const QString db = QStringLiteral(ZEMEXP_SOURCE_DIR "/demo/modules.db");
        // %db must be replaced before %d. The other way round, "%db" would become the directory
        // path followed by a stray "b".
        for (QString& a : arguments)
            a.replace(QLatin1String("%db"), db).replace(QLatin1String("%d"), dir.path());
        message.replace(QLatin1String("%d"), dir.path());
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const demorun r = rundemo(arguments + QStringList{QStringLiteral("--screenshot"), shot});
        QVERIFY(r.finished);
        QCOMPARE(r.exitcode, 2);
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList{QStringLiteral("zemexp-demo: ") + message});
        QVERIFY(!QFile::exists(shot));
    }

    void helpShowsTheUsageOnce()
    {
        const demorun r = rundemo({QStringLiteral("--help")});
        QVERIFY(r.finished);
        QCOMPARE(r.exitcode, 0);
        // Takes the first line only. The program name between "Usage: " and the options depends on
        // how the binary was started, so just the two ends are compared.
        const QString usage = r.out.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(usage.startsWith(QStringLiteral("Usage: ")) &&
                     usage.endsWith(QStringLiteral(" [options] [connection]")),
                 qPrintable(usage));
        QVERIFY(r.out.contains(QStringLiteral("--modules-sql <driver>")));
    }

    // The same option is tried with a database that loads and with one that is absent, which must
    // be reported as a missing file with exit code 2.
    void moduleTableFromTheShippedDatabase()
    {
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const QString db = QStringLiteral(ZEMEXP_SOURCE_DIR "/demo/modules.db");
        demorun r = rundemo({QStringLiteral("--modules-db"), db, QStringLiteral("--screenshot"), shot});
        QVERIFY(r.finished);
        QVERIFY2(r.exitcode == 0, qPrintable(r.err));
        QImage image;
        checkpicture(shot, image);
        const QString missing = dir.filePath(QStringLiteral("absent.db"));
        r = rundemo({QStringLiteral("--modules-db"), missing, QStringLiteral("--screenshot"), shot + QStringLiteral("2")});
        QCOMPARE(r.exitcode, 2);
        QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList{QStringLiteral("zemexp-demo: ") + missing + QStringLiteral(": no such file")});
    }

    // The factor reaches the demo through QT_SCALE_FACTOR while the configured screen stays the
    // same.
    void screenshotPicturesTheWindow_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("scale factor 1") << QStringLiteral("1");
        QTest::newRow("scale factor 2") << QStringLiteral("2");
    }
    // The window takes its size from the screen: it fits, at any scale factor, and is not tiny.
    void screenshotPicturesTheWindow()
    {
        QFETCH(QString, scale);
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const demorun r = rundemo({QStringLiteral("--modules"), sourcemodules(), QStringLiteral("--screenshot"), shot},
                                  {{QStringLiteral("QT_SCALE_FACTOR"), scale}});
        QVERIFY(r.finished);
        QVERIFY2(r.exitcode == 0, qPrintable(QStringLiteral("exit code %1: %2").arg(r.exitcode).arg(r.err)));
        QCOMPARE(meaningful(r.err), QStringList());
        const QSize screen = demoscreen;
        QImage image;
        // The size is counted in picture pixels, so both scale factors share the same bounds: at
        // least 960x540, half the screen, and at most 1920x1080.
        checkpicture(shot, image, screen / 2);
        QVERIFY2(image.width() <= screen.width() && image.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2 on a %3x%4 screen")
                                .arg(image.width())
                                .arg(image.height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }
};

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file, and its meta-object code needs to see that declaration.
ZEMEXP_TEST_MAIN(test_demo)
#include "test_demo.moc"

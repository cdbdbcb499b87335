/*
 * Checks the import of module tables from JSON, both from a file and from text in memory. Refused
 * input must return -1, give an exact message and leave the existing row alone; accepted input
 * must return 1 and store the expected values. The data functions hold the texts and the test
 * functions run them, mostly against a table that already has a row "Before" to reveal a partial
 * import. The import is also compared with the exact reader called directly, so that both ways of
 * reading give the same rows and messages.
 */
#include "explorerfixture.h"
#include <fuzz/storedifference.h>

#include <zemexp/import/jsontableloader_p.h>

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
    // The pattern matches whatever text a warning has. QTest drops it when the test function ends,
    // so each test has to ask for it again.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Writes the bytes unchanged to a fixed name in the caller's directory. The file is flushed and
// closed when f goes out of scope on return, so the path can be read at once, but only while the
// caller's QTemporaryDir lives. A failed write aborts the run, since a test on half a file would
// mean nothing.
QString writefile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    QString path = dir.filePath(QStringLiteral("modules.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Exactly 53 bytes long, a number that the message for the set read limit repeats. A change to
// this text has to be made there too.
const QByteArray onerow = R"([{"parentnode": 0, "node": 1, "displaytext": "Home"}])";

// `n` rows of every kind the quick scanner reads itself, with texts of 2 to 256 characters, so
// that rows and texts fall across the pieces it reads.
QByteArray manyrows(int n)
{
    QByteArray out = "[";
    for (int i = 1; i <= n; ++i) {
        // The filler length follows the row number, so row boundaries keep shifting. Row 19999
        // gets "L19999" and 249 letters, 255 characters in all, just within the 256 that the
        // column holds.
        const QByteArray label = "L" + QByteArray::number(i) + QByteArray(i % 250, static_cast<char>('a' + i % 26));
        // Every third row has a null; the others get quarters, which a double holds exactly: row 1
        // has 0.25, row 2 has 0.5 and row 4 has 1.
        const QByteArray sort = i % 3 == 0 ? QByteArray("null") : QByteArray::number(i * 0.25);
        // The parent comes from a whole-number division: rows 1 to 6 go under the root 0, rows 7
        // to 13 under node 1. The tab text has the same accented letter once as an escape and once
        // as raw UTF-8, so both ways of decoding are used in one text.
        out += (i > 1 ? ",\n" : "") + QByteArray("{\"node\": ") + QByteArray::number(i) +
               ", \"parentnode\":" + QByteArray::number(i / 7) + ", \"displaytext\": \"" + label +
               "\", \"sortorder\": " + sort + ", \"tabtext\": \"T\\u00e9\\n\xC3\xA9" + QByteArray::number(i) + "\"}";
    }
    return out + "]";
}

} // namespace

class test_import : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs init() before and cleanup() after each data row, not just once for a test
    // function, so no window or setting is carried from one row to the next.
    void init() { testinit(); }
    void cleanup() { cleanupwindows(); }

    // Only a regular file within the read limit is read: a FIFO would block in open(), a device
    // would be read until memory runs out. Each gives one message naming the file.
    void fileThatIsNoTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory") << "directory"
                                   << "is a directory, not a file";
        QTest::newRow("FIFO") << "fifo"
                              << "is not a regular file (a pipe, socket or device cannot be imported)";
        QTest::newRow("endless device") << "device"
                                        << "is not a regular file (a pipe, socket or device cannot be imported)";
        QTest::newRow("no file name") << "empty"
                                      << "no file name given";
        QTest::newRow("missing") << "missing"
                                 << "no such file";
        // The 53 bytes of onerow against a limit of 16 leave 37 too many.
        QTest::newRow("over a set limit") << "limit"
                                          << "is 53 bytes, 37 bytes larger than the read limit of 16 bytes";
        QTest::newRow("2 GiB (sparse)") << "sparse"
                                        << "is 2 GiB, 1 GiB larger than the read limit of 1 GiB";
        // An exact size is written without decimals, as in "2 GiB". Here the size is 1073741825
        // bytes, which is rounded, so it reads "1.0 GiB" and the excess is given in bytes.
        QTest::newRow("a byte over 1 GiB (sparse)") << "sparse+1"
                                                    << "is 1.0 GiB, 1 byte larger than the read limit of 1 GiB";
    }
    void fileThatIsNoTable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("modules.json"));
        moduletable t;
        // The row that must survive: a refused import may neither clear the table nor add to it.
        t.add(0, 9, QStringLiteral("Before"));
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            // Nothing ever writes to this pipe, so a plain open for reading would hang the test.
            // The import has to look at the kind of file before opening it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("empty")) {
            path.clear();
        } else if (kind == QLatin1String("limit")) {
            path = writefile(dir, onerow);
            // The limit belongs to this one table, so the rows for the sparse files still meet the
            // default of 1 GiB.
            t.ds.of_setreadlimit(16);
        } else if (kind.startsWith(QLatin1String("sparse"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Growing an empty file gives it its size without filling the disk. The shift is done
            // in qint64 because 2 << 30 does not fit in an int. The file is closed at the end of
            // this block, before the import looks at it.
            QVERIFY(f.resize(kind == QLatin1String("sparse") ? qint64(2) << 30 : (qint64(1) << 30) + 1)); // no blocks written
        }
        // Called after the preparations, so that it judges the import alone.
        nowarnings();
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(path, &why), -1);
        // The whole message is compared here. With no file name the path is empty and the message
        // begins with the colon: ": no file name given".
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
        // The column is that of the colon after the repeated key, since the key has to be read to
        // its end before it can be recognised. In the second line of this text the second "node"
        // fills columns 34 to 39, which gives 40.
        QTest::newRow("duplicate key") << QByteArray(
                                              "[{\"node\": 1},\n {\"node\": 2, \"displaytext\": \"A\", \"node\": 3}]")
                                       << "line 2, column 40: row 2: the key 'node' appears twice";
        QTest::newRow("duplicate key, other case")
            << QByteArray(R"([{"node": 1, "NODE": 2}])") << "line 1, column 20: row 1: the key 'NODE' appears twice";
        // A broken byte is reported where it stands: the opening quote is column 18, "caf" takes
        // 19 to 21 and the stray lead byte is 22.
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"displaytext\": \"caf\xC3\"}]")
                                       << "line 1, column 22: a text that is not valid UTF-8";
        // These two bytes would spell a slash in a longer form than needed, which UTF-8 forbids.
        QTest::newRow("overlong UTF-8") << QByteArray("[{\"displaytext\": \"\xC0\xAF\"}]")
                                        << "line 1, column 19: a text that is not valid UTF-8";
        QTest::newRow("number out of range")
            << QByteArray("[\n{\"node\": 1e400}]") << "line 2, column 10: a number out of range";
        // The value would round to 0, and it is refused rather than stored as a different number.
        // The smallest double, 4.9e-324, is accepted in goodTextLoads().
        QTest::newRow("number too small")
            << QByteArray("[{\"node\": 1e-400}]") << "line 1, column 11: a number out of range";
        // The length is passed because a QByteArray made from a bare literal would stop at the
        // first NUL. The expected text ends after the position, so the wording that follows is
        // left open.
        QTest::newRow("NUL byte after the rows") << QByteArray("[{}]\0\0", 6) << "line 1, column 5: ";
        // Here the position is just after the closing quote, column 27, because the text is judged
        // as a whole once it has been read.
        QTest::newRow("lone surrogate escape") << QByteArray(R"([{"displaytext": "\udc00x"}])")
                                               << "line 1, column 27: row 1, column 'displaytext': a \\u escape of a "
                                                  "lone surrogate is no character";
        // The first bracket, at column 11, already stands where a number must be, so the other
        // 99,999 are never entered.
        QTest::newRow("nesting 100,000 deep")
            << QByteArray(R"([{"node": )") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}]"
            << "line 1, column 11: row 1, column 'node': expected a number";
        QTest::newRow("rows nested 100,000 deep")
            << QByteArray(100000, '[') + QByteArray(100000, ']') << "line 1, column 2: row 1: expected an object";
        QTest::newRow("text after the rows") << QByteArray("[] x") << "line 1, column 4: ";
        QTest::newRow("empty") << QByteArray("") << "line 1, column 1: no JSON text (expected an array of rows)";
        QTest::newRow("a number in a text column")
            << QByteArray("[{\"classname\": 5}]") << "line 1, column 16: row 1, column 'classname': expected a text";
        // The 257 letters fill columns 19 to 275 and the closing quote is 276, so the column
        // reported is 277, one past the text.
        QTest::newRow("text longer than the column holds")
            << "[{\"displaytext\": \"" + QByteArray(257, 'x') + "\"}]"
            << "line 1, column 277: row 1, column 'displaytext': longer than 256 characters";
        // Builds 257 characters in 514 bytes. The expected column 273 comes out only if characters
        // are counted: the text starts at 15, ends at 271 and its quote is 272.
        QByteArray accented;
        for (int i = 0; i < 257; ++i)
            accented += "\xC3\xA9";
        QTest::newRow("non-ASCII text longer than the column holds")
            << "[{\"displaytext\": \"A\"},\n {\"tabtext\": \"" + accented + "\"}]"
            << "line 2, column 273: row 2, column 'tabtext': longer than 256 characters";
        QTest::newRow("true in a number column")
            << QByteArray("[{\"node\": true}]") << "line 1, column 15: row 1, column 'node': expected a number";
        // Each accented letter counts as one column although it takes two bytes; a count in bytes
        // would give 38 instead of 36.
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
        // Only the beginning is compared, because some rows give the position without the words
        // after it.
        QVERIFY2(why.startsWith(path + QStringLiteral(": ") + message), qPrintable(why));
        QCOMPARE(t.ds.rowcount(), 1);
        QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
        // The text in memory gives the same message.
        QString inmemory;
        // Uses the same table, which still holds its one row after the first refusal. Adding the
        // path to this message must give the file's message exactly, so the path is the one
        // difference between the two.
        QCOMPARE(t.ds.of_importjson(json, &inmemory), -1);
        QCOMPARE(path + QStringLiteral(": ") + inmemory, why);
    }

    void goodTextLoads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("node");
        // A byte order mark at the very start is skipped. Inside a text, as in a later row, the
        // same three bytes are an ordinary character and have to be kept.
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF[{\"node\": 1, \"displaytext\": \"Home\"}]") << "Home" << 1.0;
        QTest::newRow("keys in any case") << QByteArray(R"([{"NODE": 2, "DisplayText": "Orders"}])") << "Orders" << 2.0;
        // The two escapes ud83d and ude00 are halves of one character and must be joined to the
        // single emoji that the expected text has in UTF-8.
        QTest::newRow("escapes and non-ASCII")
            << QByteArray("[{\"node\": 3, \"displaytext\": \"Caf\\u00e9 \\\"\\ud83d\\ude00\\\"\"}]")
            << QString::fromUtf8("Caf\xC3\xA9 \"\xF0\x9F\x98\x80\"") << 3.0;
        // The number is 2 to the power 53 plus 1, halfway between two doubles, and rounds to the
        // even one below.
        QTest::newRow("large whole number")
            << QByteArray(R"([{"node": 9007199254740993, "displaytext": "Big"}])") << "Big" << 9007199254740992.0;
        QTest::newRow("exponent") << QByteArray(R"([{"node": 2.5e2, "displaytext": "E"}])") << "E" << 250.0;
        // Zero stays zero whatever its exponent, so this must not be taken for a number out of
        // range.
        QTest::newRow("zero with a large exponent")
            << QByteArray(R"([{"node": 0e308, "displaytext": "Z"}])") << "Z" << 0.0;
        QTest::newRow("smallest double") << QByteArray(R"([{"node": 4.9e-324, "displaytext": "D"}])") << "D" << 4.9e-324;
        QTest::newRow("byte order mark inside a text")
            << QByteArray("[{\"node\": 1e0, \"displaytext\": \"\xEF\xBB\xBFHome\"}]") << QStringLiteral("\uFEFFHome")
            << 1.0;
        // These are the leading digits of the double nearest to 0.1, so the result must be that
        // very double and not a neighbour.
        QTest::newRow("decimal rounded exactly")
            << QByteArray(R"([{"node": 0.1000000000000000055511151231257827, "displaytext": "R"}])") << "R" << 0.1;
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
        // Comparing optionals makes a null cell fail and demands exact equality, without the
        // tolerance that QCOMPARE allows for plain doubles. The rounding rows depend on that.
        QCOMPARE(t.ds.getitemnumber(1, QStringLiteral("node")), std::optional<double>(node));
        // The columns the row leaves out hold their initial values (null, 0 or 1 here).
        for (int c = 1; c <= t.ds.columncount(); ++c) {
            const columndef& def = *t.ds.column(c);
            // The text is lowered because keys may come in any case. The quotes are part of the
            // search so that "node" is not found inside "parentnode", which would skip the check
            // of a column that was left out.
            if (!json.toLower().contains('"' + def.name.toUtf8() + '"'))
                QCOMPARE(t.ds.getitem(1, c), def.initial);
        }
    }

    // Tables of the usual shape are read by a quick scanner, everything else by the exact reader
    // (which words the located messages): for each text the two give the same answer and rows.
    void quickAndExactReadersAgree_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("loads");
        // Built once and used twice: as it is for a long table that loads, and in a changed copy
        // for a fault near the end.
        const QByteArray many = manyrows(20000);
        QTest::newRow("empty array") << QByteArray(" [ ] ") << true;
        QTest::newRow("empty row") << QByteArray("[{}]") << true;
        QTest::newRow("missing keys take the initial values") << QByteArray(R"([{"displaytext": "A"}])") << true;
        QTest::newRow("null in both kinds of column") << QByteArray(R"([{"node": null, "displaytext": null}])") << true;
        QTest::newRow("empty text") << QByteArray(R"([{"displaytext": ""}, {"displaytext": ""}])") << true;
        // The literal is split before the A because A is a hexadecimal digit and would otherwise
        // be read as part of the escape \xBF.
        QTest::newRow("byte order mark inside a text") << QByteArray("[{\"displaytext\": \"\xEF\xBB\xBF"
                                                                     "A\"}]")
                                                       << true;
        QTest::newRow("repeated texts") << QByteArray(
                                               R"([{"classname": "u_a"}, {"classname": "u_a"}, {"classname": "u_b"}])")
                                        << true;
        QTest::newRow("white space of every kind")
            << QByteArray("\t[\r\n{ \"node\"\t:\n1 ,\"displaytext\" : \"A\" }\r\n,{}\n]\n ") << true;
        QTest::newRow("keys in any order and case")
            << QByteArray(R"([{"DisplayText": "A", "NODE": 2, "parentNode": 1}])") << true;
        // Whole numbers of up to 15 digits are held exactly by a double. The next row goes beyond
        // 9007199254740992, where rounding begins and the two readers could differ in the last
        // bit.
        QTest::newRow("whole numbers")
            << QByteArray(
                   R"([{"node": -0, "parentnode": 0, "sortorder": 123456789012345, "staticclass": -999999999999999}])")
            << true;
        QTest::newRow("long whole numbers")
            << QByteArray(R"([{"node": 1234567890123456789, "parentnode": -9007199254740993}])") << true;
        // 1.0000000000000002 is the next double after 1, so losing the last digit would show.
        QTest::newRow("fractions")
            << QByteArray(R"([{"node": 0.1, "parentnode": -2.5, "sortorder": 1.0000000000000002, "staticclass": -0.0}])")
            << true;
        QTest::newRow("exponents") << QByteArray(R"([{"node": 1e3, "parentnode": 2.5E-3}])") << true;
        QTest::newRow("escapes")
            << QByteArray("[{\"displaytext\": \"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20ac\\ud83d\\ude00\"}]")
            << true;
        QTest::newRow("escaped NUL") << QByteArray(R"([{"displaytext": "a\u0000b"}])") << true;
        QTest::newRow("multi-byte UTF-8")
            << QByteArray("[{\"displaytext\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\"}]") << true;
        QTest::newRow("escaped key") << QByteArray(R"([{"no\u0064e": 5}])") << true;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[{\"node\": 1}]") << true;
        // 128 accented letters are 256 bytes. With 128 plain ones they make 256 characters in 384
        // bytes, which fits; one more letter is refused. The limit therefore counts characters,
        // not bytes.
        QByteArray accented;
        for (int i = 0; i < 128; ++i)
            accented += "\xC3\xA9";
        QTest::newRow("256 characters") << "[{\"displaytext\": \"" + accented + QByteArray(128, 'x') + "\"}]" << true;
        QTest::newRow("257 characters") << "[{\"displaytext\": \"" + accented + QByteArray(129, 'x') + "\"}]" << false;
        QTest::newRow("257 plain characters") << "[{\"displaytext\": \"" + QByteArray(257, 'x') + "\"}]" << false;
        QTest::newRow("unknown column") << QByteArray(R"([{"node": 1}, {"nodes": 2}])") << false;
        QTest::newRow("key twice") << QByteArray(R"([{"node": 1, "Node": 2}])") << false;
        QTest::newRow("text in a number column") << QByteArray(R"([{"node": "1"}])") << false;
        QTest::newRow("number in a text column") << QByteArray(R"([{"displaytext": 1}])") << false;
        QTest::newRow("leading zero") << QByteArray(R"([{"node": 01}])") << false;
        QTest::newRow("bare minus") << QByteArray(R"([{"node": -}])") << false;
        QTest::newRow("fraction without digits") << QByteArray(R"([{"node": 1.}])") << false;
        QTest::newRow("truncated row") << QByteArray(R"([{"node": 1)") << false;
        QTest::newRow("truncated text") << QByteArray("[{\"displaytext\": \"abc") << false;
        QTest::newRow("truncated escape") << QByteArray("[{\"displaytext\": \"abc\\") << false;
        QTest::newRow("truncated number") << QByteArray(R"([{"node": 12)") << false;
        QTest::newRow("truncated null") << QByteArray(R"([{"node": nul)") << false;
        QTest::newRow("no closing bracket") << QByteArray(R"([{"node": 1})") << false;
        QTest::newRow("trailing comma") << QByteArray(R"([{"node": 1},])") << false;
        QTest::newRow("comma after the last key") << QByteArray(R"([{"node": 1,}])") << false;
        QTest::newRow("text after the rows") << QByteArray(R"([{"node": 1}] x)") << false;
        QTest::newRow("control character in a text") << QByteArray("[{\"displaytext\": \"a\tb\"}]") << false;
        // The 24 bytes include the NUL in the middle, at which a length taken from the literal
        // would have stopped.
        QTest::newRow("NUL byte in a text") << QByteArray("[{\"displaytext\": \"a\0b\"}]", 24) << false;
        QTest::newRow("unknown escape") << QByteArray(R"([{"displaytext": "\x"}])") << false;
        QTest::newRow("lone high surrogate") << QByteArray(R"([{"displaytext": "\ud800x"}])") << false;
        // These bytes would decode to U+D800, half of a surrogate pair, and those of the next row
        // to U+110000, one past the last code point. Both have the form of UTF-8 but stand for no
        // character.
        QTest::newRow("surrogate encoded in UTF-8") << QByteArray("[{\"displaytext\": \"\xED\xA0\x80\"}]") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("[{\"displaytext\": \"\xF4\x90\x80\x80\"}]") << false;
        QTest::newRow("a number where a row goes") << QByteArray("[1]") << false;
        QTest::newRow("true") << QByteArray(R"([{"expanded": true}])") << false;
        QTest::newRow("many rows") << many << true;
        // 3 MiB of spaces inside the first row force the reader to carry one row across several
        // pieces before it reaches the second key.
        QTest::newRow("a row larger than a piece")
            << "[{\"node\": 1" + QByteArray(3 << 20, ' ') + ", \"displaytext\": \"A\"}, {\"node\": 2}]" << true;
        // The control character goes into the label of row 19999 of 20000, so nearly the whole
        // table has been read when the fault appears. The replacement works on a copy and leaves
        // the good text alone.
        QTest::newRow("a fault far in") << QByteArray(many).replace("L19999", "L19999\x01") << false;
    }
    void quickAndExactReadersAgree()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = writefile(dir, json);
        n_svc_ds exact;
        exact.of_setdataobject(QStringLiteral("explorer_tree"));
        // The reference result: an empty string means that the text loaded, anything else is the
        // message the import has to repeat.
        const QString exactwhy = jsontableloader::of_loadexact(exact, json);
        QCOMPARE(exactwhy.isEmpty(), loads);
        for (const bool fromfile : {false, true}) {
            moduletable t;
            // The reference table started empty, so on success the two can agree only if the
            // import replaces this row instead of adding to it.
            t.add(0, 9, QStringLiteral("Before"));
            QString why;
            const int result = fromfile ? t.ds.of_importjsonfile(path, &why) : t.ds.of_importjson(json, &why);
            QCOMPARE(result, loads ? 1 : -1);
            if (loads) {
                const QString diff = zemexp::fuzz::storedifference(t.ds, exact);
                QVERIFY2(diff.isEmpty(), qPrintable(diff));
            } else {
                // The message of the exact reader names no file, so the path is put in front when
                // the import read one.
                QCOMPARE(why, fromfile ? path + QStringLiteral(": ") + exactwhy : exactwhy);
                QCOMPARE(t.ds.rowcount(), 1);
            }
        }
    }

    // Plain texts of every short length, each right after one equal to it, one that differs only
    // in its first character and one that differs only in its last: each cell keeps exactly its
    // own characters (both readers store plain texts the same way, so they are checked here
    // against the texts written, not against each other).
    void plainTextsKeepTheirCharacters_data()
    {
        QTest::addColumn<int>("length");
        // The lengths lie at or beside multiples of 4, 8 and 16, where code that handles several
        // characters at a time is most likely to drop or repeat one.
        for (const int length : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 33, 40})
            QTest::addRow("%d characters", length) << length;
    }
    void plainTextsKeepTheirCharacters()
    {
        QFETCH(int, length);
        QStringList texts;
        const QString body = QString(length, QLatin1Char('m'));
        // Takes its text by value and changes that copy. An empty text comes back as it is, which
        // also covers length 0, where the position length - 1 would be -1.
        const auto change = [](QString text, qsizetype at, char c) {
            if (!text.isEmpty())
                text[at] = QLatin1Char(c);
            return text;
        };
        // For length 3 the first round gives mmm, mmm, amm, mma, mam, mam, and the second the same
        // with b. Twelve rows result, each a near or exact repeat of the one before it.
        for (const char c : {'a', 'b'}) {
            texts << body << body << change(body, 0, c) << change(body, length - 1, c);
            texts << change(body, length / 2, c) << change(body, length / 2, c);
        }
        QByteArray json = "[";
        for (qsizetype i = 0; i < texts.size(); ++i)
            json += (i > 0 ? ", " : "") + QByteArray("{\"node\": ") + QByteArray::number(i + 1) +
                    ", \"displaytext\": \"" + texts[i].toLatin1() + "\"}";
        json += "]";
        for (const bool exact : {false, true}) {
            n_svc_ds ds;
            ds.of_setdataobject(QStringLiteral("explorer_tree"));
            QString why;
            QVERIFY2(exact ? jsontableloader::of_loadexact(ds, json).isEmpty() : ds.of_importjson(json, &why) == 1,
                     qPrintable(why));
            QCOMPARE(ds.rowcount(), texts.size());
            const int column = ds.columnindex(QStringLiteral("displaytext"));
            // Table rows count from 1 and the list from 0, hence row - 1.
            for (int row = 1; row <= ds.rowcount(); ++row)
                QCOMPARE(ds.getitemstring(row, column), texts[row - 1]);
        }
    }

    // A file larger than memory would hold, with the limit raised: read in pieces and refused at its
    // first byte, so nothing like its size is ever allocated.
    void hugeFileIsReadInPieces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("modules.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file consists of zero bytes, and a NUL is neither white space nor the start of JSON,
        // so the very first byte is a fault.
        QVERIFY(f.resize(qint64(2) << 30));
        f.close();
        moduletable t;
        // Lifts the limit above the file's 2 GiB. Otherwise its size alone would refuse it and the
        // reading would not be tested.
        t.ds.of_setreadlimit(qint64(4) << 30);
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(path, &why), -1);
        QVERIFY2(why.startsWith(path + QStringLiteral(": line 1, column 1: ")), qPrintable(why));
    }

    void textThatIsNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is the empty array [] in another encoding, behind the byte order mark of that
        // encoding. As UTF-8 it would be a valid table, so the encoding is the sole reason to
        // refuse it. The lengths are given because of the NUL bytes.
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
        // Checks the file name and the advice about UTF-8 and leaves the rest of the wording free,
        // as it may differ between encodings.
        QVERIFY2(why.startsWith(path + QStringLiteral(": ")) && why.contains(QLatin1String("must be UTF-8")),
                 qPrintable(why));
    }
};

ZEMEXP_TEST_MAIN(test_import)
#include "test_import.moc"

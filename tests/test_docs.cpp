// The documented module table columns and picture names are the ones the library defines: the
// tables in README.md and the API main page are read and compared with explorer_tree's definition
// and the names every image list starts with, so that neither can change unnoticed.
#include <zemexp/controller/explorer_tree.h>
#include <zemexp/framework/n_imagelist.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <set>

using namespace zemexp;

namespace {

using rows = QList<QStringList>;

// The rows of the Markdown table whose header line is `header` (cells trimmed, backticks kept);
// the table ends at the first line that is not a table row.
rows tableafter(const QString& path, const QString& header)
{
    // A file that can't be opened gives the same empty result as a missing header, so the callers'
    // isEmpty check reports both.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The header has to equal a whole line, spacing included; a reworded header counts as no table
    // at all.
    const auto start = lines.indexOf(header);
    if (start < 0)
        return {};
    rows out;
    // The line after the header is the Markdown separator of dashes, hence start + 2 for the first
    // data row.
    for (auto i = start + 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        // "| a | b |" splits into four pieces, the outer two empty; dropping those leaves the two
        // cells. A bar inside a cell would add a piece and show up in the callers' size check.
        QStringList cells = lines[i].split(QLatin1Char('|'));
        cells.removeFirst();
        cells.removeLast();
        for (QString& c : cells)
            c = c.trimmed();
        out.push_back(cells);
    }
    return out;
}

QString code(const QString& name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

QString typetext(const columndef& c)
{
    // The wording has to match the document's type cell exactly: a text column limited to 256
    // characters reads "text (256)", and one whose limit is 0 reads plain "text".
    if (c.type == columntype::number)
        return QStringLiteral("number");
    return c.maxlength > 0 ? QStringLiteral("text (%1)").arg(c.maxlength) : QStringLiteral("text");
}

QString initialtext(const columndef& c)
{
    if (c.initial.isNull())
        return QStringLiteral("null");
    return c.type == columntype::number ? QString::number(c.initial.toDouble()) : c.initial.toString();
}

} // namespace

class tst_docs : public QObject {
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void pictures_data() { columns_data(); }
    void pictures();
    void everyclassgrouped();
};

void tst_docs::columns_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("README") << QStringLiteral(ZEMEXP_SOURCE_DIR "/README.md");
    QTest::newRow("API main page") << QStringLiteral(ZEMEXP_SOURCE_DIR "/docs/mainpage.md");
}

void tst_docs::columns()
{
    QFETCH(QString, path);
    const rows documented = tableafter(path, QStringLiteral("| column | type | new row | meaning |"));
    QVERIFY2(!documented.isEmpty(), qPrintable(path + QStringLiteral(": no table of the module table's columns")));

    // Each column becomes one string, such as "`node` number 0" for a number column called node
    // that starts at 0, so a mismatch shows the whole row in the failure.
    const tabledefinition def = explorer_tree::of_definition();
    QStringList want, got;
    for (const columndef& c : def.columns)
        want << (code(c.name) + QLatin1Char(' ') + typetext(c) + QLatin1Char(' ') + initialtext(c));
    for (const QStringList& r : documented) {
        // QCOMPARE leaves the test on failure, so the cell accesses below are reached with exactly
        // four cells.
        QCOMPARE(r.size(), 4);
        QVERIFY2(!r[3].isEmpty(), qPrintable(r[0] + QStringLiteral(" has no meaning given")));
        got << (r[0] + QLatin1Char(' ') + r[1] + QLatin1Char(' ') + r[2]);
    }
    // The lists are compared in order, so the documented rows must follow the order of the
    // definition's columns.
    QCOMPARE(got, want);
}

void tst_docs::pictures()
{
    QFETCH(QString, path);
    const rows documented = tableafter(path, QStringLiteral("| number | picture | shows |"));
    QVERIFY2(!documented.isEmpty(), qPrintable(path + QStringLiteral(": no table of the picture names")));

    // A list of the host's own starts with the same names as the built-in ones.
    const n_imagelist fresh(QStringLiteral("tst_docs"), QSize(16, 16));
    QStringList want, got;
    // Picture numbers start at 1 while imagename is indexed from 0, hence i - 1.
    for (int i = 1; i <= fresh.of_count(); ++i)
        want << (QString::number(i) + QLatin1Char(' ') + code(fresh.imagename[static_cast<size_t>(i - 1)]));
    for (const QStringList& r : documented) {
        QCOMPARE(r.size(), 3);
        QVERIFY2(!r[2].isEmpty(), qPrintable(r[1] + QStringLiteral(" has no description")));
        got << (r[0] + QLatin1Char(' ') + r[1]);
    }
    QCOMPARE(got, want);
    QCOMPARE(n_imagelist::of_getlist(QStringLiteral("imgcommon16"))->imagename, fresh.imagename);
}

// The reference's topics (docs/groups.dox) hold every class of the installed headers, and only those.
void tst_docs::everyclassgrouped()
{
    // Matched line by line: the name must begin in the first column, so indented nested types are
    // passed over, and no semicolon may follow it, which leaves out forward declarations such as
    // "class x;".
    const QRegularExpression declared(QStringLiteral(R"(^(?:class|struct) (?:ZEMEXP_EXPORT )?(\w+)\b[^;]*$)"));
    std::set<QString> classes;
    QDirIterator it(QStringLiteral(ZEMEXP_SOURCE_DIR "/zemexp"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Headers ending in _p.h are left out, so a class declared there needs no topic and would
        // be reported as unknown if it had one.
        if (path.endsWith(QLatin1String("_p.h")))
            continue;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const auto m = declared.match(line);
            if (m.hasMatch())
                classes.insert(m.captured(1));
        }
    }
    // A known class must turn up; otherwise a wrong directory or pattern would go unnoticed here.
    QVERIFY(classes.count(QStringLiteral("n_explorer")) == 1);

    QFile groups(QStringLiteral(ZEMEXP_SOURCE_DIR "/docs/groups.dox"));
    QVERIFY(groups.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(groups.readAll());
    std::set<QString> grouped;
    auto m = QRegularExpression(QStringLiteral(R"(@class zemexp::(\w+)\n)")).globalMatch(text);
    while (m.hasNext())
        grouped.insert(m.next().captured(1));

    // The sets are compared in both directions, so a failure names the classes at fault on either
    // side.
    QStringList ungrouped, unknown;
    for (const QString& c : classes)
        if (!grouped.count(c))
            ungrouped << c;
    for (const QString& c : grouped)
        if (!classes.count(c))
            unknown << c;
    QVERIFY2(ungrouped.isEmpty(), qPrintable(QStringLiteral("not in a topic: ") + ungrouped.join(QLatin1String(", "))));
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("no such class: ") + unknown.join(QLatin1String(", "))));
}

QTEST_MAIN(tst_docs)
#include "test_docs.moc"

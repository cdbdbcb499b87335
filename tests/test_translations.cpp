// Every text the shell and the demo show passes through translation: a translator that marks what
// it translates is installed, every module of the demo's table is opened and every menu and message
// box shown, and each visible text must carry the mark, unless it is a class name from the module
// table. The demo's own table is the demo's words: its labels and tab texts are translated too.
#include "explorerfixture.h"

#include "mainwindow.h"
#include "modules/u_newcustomer.h"
#include "modules/u_orders.h"

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/library/translations.h>
#include <zemexp/shell/explorerview.h>

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTranslator>
#include <QXmlStreamReader>

#include <set>
#include <tuple>

using namespace zemexp;
using namespace zemexp::test;

namespace {

const QChar mark(0x2060); // a word joiner: invisible, so layouts hardly change

// Serves two checks at once: the marks show on screen which texts went through translation, and
// the recorded requests are later looked up in the German files.
class markingtranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A QTranslator with no file loaded calls itself empty, and installTranslator() answers false
    // for an empty one, which would fail the QVERIFY that installs it.
    [[nodiscard]] bool isEmpty() const override { return false; }
    [[nodiscard]] QString translate(const char* context, const char* source, const char* disambiguation,
                                    int /*n*/) const override
    {
        // An empty source gets no marks; otherwise an empty text would turn into a visible,
        // non-empty one.
        if (!source || !*source)
            return {};
        // Qt's own texts (contexts named after its classes) are Qt's translators' business.
        if (context && context[0] != 'Q')
            asked.insert({QByteArray(context), QByteArray(source), QByteArray(disambiguation)});
        // Texts in a Q context are marked like the rest and merely not recorded. The count is
        // ignored because Qt puts it in place of %n after this returns.
        return mark + QString::fromUtf8(source) + mark;
    }
    struct key {
        QByteArray context, source, disambiguation;
        // The set needs a strict order; comparing all three parts keeps the same source in two
        // contexts, or with two disambiguations, as separate entries.
        bool operator<(const key& o) const
        {
            return std::tie(context, source, disambiguation) < std::tie(o.context, o.source, o.disambiguation);
        }
    };
    // Mutable because translate() is const in the base class yet has to record. As a set it keeps
    // one entry however often a text is asked for.
    mutable std::set<key> asked;
};

// Texts that are data, not the program's words: the module table's class names (the placeholder
// shows the one it could not open).
struct datatexts {
    explicit datatexts(const n_svc_ds& table)
    {
        // Rows of the table count from 1, so the loop includes rowcount().
        for (int r = 1; r <= table.rowcount(); ++r)
            texts.insert(table.getitemstring(r, QStringLiteral("classname")));
    }
    [[nodiscard]] bool contains(QString text) const
    {
        // The explorer's marker and surrounding blanks are taken off first, so a class name shown
        // with decoration still matches the bare name from the table. The text is passed by value
        // because it is changed here.
        text.remove(n_explorer::marker);
        text = text.trimmed();
        return texts.count(text) > 0;
    }
    std::set<QString> texts;
};

// Numbers, punctuation and symbols need no translation: "12 / 3" is wordless, "3 Items" is not. An
// empty text counts as wordless too.
bool wordless(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return false;
    }
    return true;
}

// Walks widgets, actions and menus and keeps each text that lacks the mark, with where it was
// found. The walk only gathers; the test reads missed() once at the end, so one run reports all
// gaps together.
class collector {
public:
    explicit collector(const datatexts& data) : m_data(data) {}

    void text(const QString& where, const QString& value)
    {
        // One mark anywhere is enough, so a translated pattern with untranslated values filled in
        // passes. Class names have letters and no mark, so they need the look-up in the data
        // texts.
        if (value.isEmpty() || value.contains(mark) || wordless(value) || m_data.contains(value))
            return;
        // The same window is walked again for each node; the set keeps a repeated finding to one
        // line.
        m_missed.insert(where + QStringLiteral(": \"") + value + QLatin1Char('"'));
    }

    void widget(QWidget* w)
    {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        text(name + QStringLiteral(" tooltip"), w->toolTip());
        text(name + QStringLiteral(" accessible name"), w->accessibleName());
        text(name + QStringLiteral(" accessible description"), w->accessibleDescription());
        text(name + QStringLiteral(" status tip"), w->statusTip());
        // A child widget's window title is not displayed, so titles are read from top-level
        // windows alone.
        if (w->isWindow())
            text(name + QStringLiteral(" window title"), w->windowTitle());
        if (auto* l = qobject_cast<QLabel*>(w))
            text(name + QStringLiteral(" text"), l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text(name + QStringLiteral(" text"), b->text());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            text(name + QStringLiteral(" placeholder"), e->placeholderText());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            text(name + QStringLiteral(" title"), g->title());
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                text(name + QStringLiteral(" tab"), t->tabText(i));
                text(name + QStringLiteral(" tab tooltip"), t->tabToolTip(i));
            }
        }
        if (auto* t = qobject_cast<u_tv_explorer*>(w)) {
            // Handles are taken as one unbroken range: with a first handle of 1 and a count of 5
            // the loop visits 1 to 5. A handle for which getitem() does not answer 1 is passed
            // over.
            for (int h = t->of_firsthandle(); h < t->of_firsthandle() + t->of_count(); ++h) {
                treeviewitem item;
                if (t->getitem(h, item) == 1)
                    text(name + QStringLiteral(" item"), item.Label);
            }
        }
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            // Asking the model covers columns without a header item of their own; for those it
            // gives the column number, which is wordless and so ignored.
            for (int c = 0; c < t->columnCount(); ++c)
                text(name + QStringLiteral(" header"), t->model()->headerData(c, Qt::Horizontal).toString());
        }
        for (QAction* a : w->actions())
            action(name, a);
    }

    void action(const QString& where, QAction* a)
    {
        if (a->isSeparator())
            return;
        text(where + QStringLiteral(" action"), a->text());
        // Without a tooltip of its own an action derives one from its text minus the ampersand:
        // "&Close" gives "Close". Comparing the two avoids reporting one text twice. text()
        // returns a copy, so remove() leaves the action unchanged.
        if (a->toolTip() != a->text().remove(QLatin1Char('&')))
            text(where + QStringLiteral(" action tooltip"), a->toolTip());
        // A submenu is followed through menu(), which calls action() again for its entries, so
        // nesting of any depth is covered.
        if (QMenu* m = a->menu())
            menu(m);
    }

    void menu(QMenu* m)
    {
        text(QStringLiteral("menu title"), m->title());
        for (QAction* a : m->actions())
            action(QStringLiteral("menu"), a);
    }

    void tree(QWidget* root)
    {
        widget(root);
        // findChildren() goes down through all levels but leaves out the root, hence the separate
        // call above. It also returns hidden widgets, whose texts are checked as well.
        for (QWidget* w : root->findChildren<QWidget*>())
            widget(w);
    }

    [[nodiscard]] QString missed() const
    {
        QStringList l(m_missed.begin(), m_missed.end());
        return l.join(QLatin1Char('\n'));
    }

private:
    // Held by reference, so the data texts must outlive the collector; the test declares them
    // first.
    const datatexts& m_data;
    std::set<QString> m_missed;
};

void demotable(n_svc_ds& table)
{
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    // A failed load ends the program with the reader's message, since without the table there
    // would be no nodes to click and nothing to check.
    QString error;
    if (table.of_importjsonfile(QStringLiteral(ZEMEXP_DEMO_MODULES), &error) != 1)
        qFatal("%s", qPrintable(error));
}

} // namespace

class test_translations : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    void everyVisibleTextIsTranslated()
    {
        markingtranslator translator;
        // Installed before the window exists, because a widget takes its translated texts when it
        // is built; a text set earlier would lack the mark.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        n_svc_ds table;
        demotable(table);
        const datatexts data(table);
        collector seen(data);
        {
            // The block ends the window's life while the translator is still installed, so no
            // widget changes its texts on the translator's removal.
            mainwindow window(table);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            u_tv_explorer* tree = window.explorer()->of_getexplorertreeview();
            tree->expandAll();
            QApplication::processEvents();
            for (QAction* a : window.menuBar()->actions())
                seen.action(QStringLiteral("menu bar"), a);

            // Every node, every module: each one's own widgets, the title and the status bar.
            for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
                QVERIFY(clickitem(tree, h));
                QApplication::processEvents();
                // The whole window is walked after each click and not just the new module, because
                // the title and the status bar may change with the selection.
                seen.tree(&window);
            }

            // Menus: history, close drop-down, the tabs' context menu and list.
            u_dwtb_explorer* toolbar = window.explorer()->of_getexplorertoolbar();
            u_sheets_explorer* sheets = window.explorer()->of_getexplorersheets();
            for (const QString& id : {n_explorer::back_button, n_explorer::close_button}) {
                QVERIFY(pressarrow(toolbar, id));
                // The menu is closed again before the next button is pressed, so the following
                // openmenu() cannot return the one already read.
                if (QMenu* m = openmenu()) {
                    seen.menu(m);
                    m->close();
                }
            }
            QVERIFY(clicktab(sheets, 1, Qt::RightButton));
            // The event carries the same point twice, relative to the tab bar and on the screen: a
            // handler finds the tab by the first and places its menu by the second.
            QContextMenuEvent context(QContextMenuEvent::Mouse, sheets->tabBar()->tabRect(0).center(),
                                      sheets->tabBar()->mapToGlobal(sheets->tabBar()->tabRect(0).center()));
            QCoreApplication::sendEvent(sheets->tabBar(), &context);
            if (QMenu* m = openmenu()) {
                seen.menu(m);
                m->close();
            }
            QTest::mouseClick(sheets->of_tablistbutton(), Qt::LeftButton);
            if (QMenu* m = sheets->of_tablistmenu()) {
                // Uses tree() and not menu() so that widgets placed inside the popup are visited
                // too; widget() still goes through its actions.
                seen.tree(m);
                m->close();
            }

            // Message boxes: the too-many warning, the demo's questions.
            prompts().requests.clear();
            // With the limit equal to the number of open tabs, there is no room for another one,
            // which is what the click on the first node needs to bring up the warning. The limit
            // is raised to 20 straight after, so that the loop can open modules again.
            sheets->setmaxtabs(sheets->of_gettabcount());
            QVERIFY(clickitem(tree, tree->of_firsthandle()));
            sheets->setmaxtabs(20);
            for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
                QVERIFY(clickitem(tree, h));
                if (auto* orders = qobject_cast<u_orders*>(window.explorer()->of_getcurrentmodule())) {
                    // Changing a cell gives the module an unsaved edit, so that closing it leads
                    // to a question.
                    orders->of_table()->item(0, orders->of_table()->columnCount() - 1)->setText(QStringLiteral("x"));
                    QApplication::processEvents();
                    seen.tree(&window); // in edit mode
                    // The answer has to be set before the close is asked for, since the box is
                    // answered without a user and closing would otherwise use the previous answer.
                    prompts().answer = QMessageBox::Cancel;
                    window.explorer()->ke_closemodule();
                }
                if (auto* customer = qobject_cast<u_newcustomer*>(window.explorer()->of_getcurrentmodule())) {
                    customer->of_name()->setText(QStringLiteral("x"));
                    prompts().answer = QMessageBox::No;
                    window.explorer()->ke_closemodule();
                }
            }
            // Guards the loop below: with no boxes recorded it would check nothing and pass.
            QVERIFY(prompts().requests.size() >= 2);
            for (const messageboxrequest& r : prompts().requests) {
                seen.text(QStringLiteral("message box title"), r.title);
                seen.text(QStringLiteral("message box text"), r.text);
            }
            // The last modules may still hold edits; Discard is in place before the forced close,
            // should one of them ask.
            prompts().answer = QMessageBox::Discard;
            window.explorer()->of_forceclose();
        }
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(seen.missed().isEmpty(), qPrintable(QStringLiteral("not translated:\n") + seen.missed()));

        // Everything that was asked for has a German text, in the library's or the demo's file.
        QTranslator library;
        QTranslator demo;
        QVERIFY(library.load(QStringLiteral(":/zemexp/translations/zemexp_de.qm")));
        QVERIFY(demo.load(QStringLiteral(ZEMEXP_DEMO_QM)));
        QStringList untranslated;
        for (const auto& k : translator.asked) {
            // A missing disambiguation was stored as an empty byte array and is turned back into
            // the null pointer that translate() takes by default.
            const char* d = k.disambiguation.isEmpty() ? nullptr : k.disambiguation.constData();
            const auto found = [&](const QTranslator& t) { // plain texts answer to -1, plural ones to a count
                return !t.translate(k.context, k.source, d, -1).isEmpty() ||
                       !t.translate(k.context, k.source, d, 2).isEmpty();
            };
            // A text is reported only when both files lack it, since its context alone does not
            // say which of the two it belongs to.
            if (!found(library) && !found(demo))
                untranslated << QString::fromUtf8(k.context + " / " + k.source);
        }
        // A floor on the number of recorded texts: if the recording broke, the loop above would
        // have had nothing to look up and the test would pass for nothing.
        QVERIFY(translator.asked.size() > 50);
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("no German text for:\n") + untranslated.join(QLatin1Char('\n'))));
    }

    // The one call a host makes: German for a German locale, nothing for English.
    void hostLoadsTheTranslationsForALocale()
    {
        QCOMPARE(of_installtranslations(QLocale(QLocale::English, QLocale::UnitedStates)), 0);
        QCOMPARE(QCoreApplication::translate("zemexp::u_explorer", "Ready"), QStringLiteral("Ready"));
        QVERIFY(of_installtranslations(QLocale(QLocale::German, QLocale::Germany)) >= 1);
        QCOMPARE(QCoreApplication::translate("zemexp::u_explorer", "Ready"), QStringLiteral("Bereit"));
        // Counts 1 and 3 pick the singular and the plural German form, and the number takes the
        // place of %n.
        QCOMPARE(QCoreApplication::translate("zemexp::u_explorer_folders", "%n Item(s)", nullptr, 1),
                 QStringLiteral("1 Element"));
        QCOMPARE(QCoreApplication::translate("zemexp::u_explorer_folders", "%n Item(s)", nullptr, 3),
                 QStringLiteral("3 Elemente"));
        // The installed translators are children of the application. They are removed and deleted
        // here, or German would leak into later tests; findChildren() returns a list of its own,
        // so deleting while looping does not disturb it.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QCOMPARE(QCoreApplication::translate("zemexp::u_explorer", "Ready"), QStringLiteral("Ready"));
    }

    // The walk above meets what a user sees in the demo; messages of failures (a session that
    // cannot be written, a module that has not finished) seldom show there. Every text the library
    // asks to be translated has a German text in its file (by the text itself: the sources are
    // scanned for tr() literals, adjacent literals joined).
    void everyLibraryTextHasAGermanText()
    {
        // Keyed by the source text without its context, because the scan below sees only the
        // literal and cannot tell which class it belongs to.
        QHash<QString, QString> german;
        {
            QFile f(QStringLiteral(ZEMEXP_TRANSLATIONS_DIR "/zemexp_de.ts"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&f);
            QString source;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                // Within a message the source element comes before its translation, so the last
                // source read is the right key. Plural translations keep their forms in child
                // elements, which readElementText() treats as an error unless told to include
                // them.
                if (xml.name() == QLatin1String("source"))
                    source = xml.readElementText();
                else if (xml.name() == QLatin1String("translation"))
                    german.insert(source, xml.readElementText(QXmlStreamReader::IncludeChildElements));
            }
            // Malformed XML also ends the loop, so without this check a broken file would look
            // like a short one.
            QVERIFY(!xml.hasError());
        }
        // Matches tr( followed by one or more string literals and captures the whole run. An
        // escaped quote does not end a literal. A call whose argument is a variable has no literal
        // to check and is not matched.
        static const QRegularExpression call(QStringLiteral("\\btr\\(\\s*((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)"));
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        QStringList missing;
        int texts = 0;
        QDirIterator it(QStringLiteral(ZEMEXP_SOURCE_DIR "/zemexp"), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(code); m.hasNext();) {
                QString text;
                // Joins the run as the C++ compiler would: tr("No file " "given") becomes "No file
                // given", which is how the translation file lists it.
                for (auto l = literal.globalMatch(m.next().captured(1)); l.hasNext();)
                    text += l.next().captured(1);
                // The code holds the escapes \" and \n as two characters each, the XML the
                // characters they stand for, so they are converted before the look-up.
                text.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                ++texts;
                // value() is empty both for an unknown text and for one whose translation was left
                // blank, so both are reported.
                if (german.value(text).isEmpty())
                    missing << QFileInfo(f.fileName()).fileName() + QStringLiteral(": \"") + text + u'"';
            }
        }
        // Should the pattern or the source path stop matching, no text would be missing; the
        // minimum count turns that into a failure.
        QVERIFY(texts > 50);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no German text for:\n") + missing.join(u'\n')));
    }

    // A sentence glued from translated pieces reads wrong in a language that orders its words
    // otherwise; its pieces show in the translation sources as texts that begin with a separator or
    // end open, waiting for what follows.
    void noSentenceIsGluedFromPieces()
    {
        const QDir dir(QStringLiteral(ZEMEXP_TRANSLATIONS_DIR));
        const QStringList files = dir.entryList({QStringLiteral("*.ts")}, QDir::Files);
        QVERIFY(files.size() >= 2);
        // ": not found" and "Row " are hits. "Name:" and "Done." are not, because a colon or a
        // full stop at the end is ordinary for a complete text.
        static const QRegularExpression piece(QStringLiteral("^[\\s,;:.]|[\\s,;]$"));
        QStringList pieces;
        int sources = 0;
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&f);
            while (!xml.atEnd()) {
                // Translations are not examined, only sources: the gluing happens in the code that
                // supplies them.
                if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("source"))
                    continue;
                const QString text = xml.readElementText();
                ++sources;
                if (piece.match(text).hasMatch())
                    pieces << name + QStringLiteral(": \"") + text + u'"';
            }
            QVERIFY2(!xml.hasError(), qPrintable(name + QStringLiteral(": ") + xml.errorString()));
        }
        // Counts the sources over all the files together, so that an empty or unreadable set
        // cannot pass as having no pieces.
        QVERIFY(sources > 100);
        QVERIFY2(pieces.isEmpty(), qPrintable(pieces.join(u'\n')));
    }
};

ZEMEXP_TEST_MAIN(test_translations)
#include "test_translations.moc"

/*
 * Drives a shell window with simulated clicks and key presses, takes its state as a struct, a
 * variant map or a session file, and checks what a second window makes of it. A table fills a
 * window, clicks open modules in tabs, and the explorer's state records modules, history,
 * selection and tree layout. Small modules defined here supply state of their own and can refuse,
 * throw or grow too large on demand. Tests set those switches, expect a log message where parts
 * are skipped, then compare tabs, menus and labels. A window is usually destroyed before its
 * successor restores, so nothing but the saved state can carry over.
 */
#include "explorerfixture.h"

#include <zemexp/shell/explorersession.h>
#include <zemexp/shell/explorerwindow.h>
#include <zemexp/controller/explorerstate.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>

#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zemexp;
using namespace zemexp::test;
using testwindow = zemexp::test::explorerwindow; // the ready-made window is zemexp::explorerwindow

namespace {

// A module with one line of text: typing puts it in edit mode, and its text is its own state.
class u_note : public u_explorer {
    Q_OBJECT
public:
    // QLineEdit emits textEdited for what the user types but not for setText. Typing therefore
    // marks the note as edited, while a restore that calls setText has to set the mark itself.
    explicit u_note(QWidget* parent = nullptr) : u_explorer(parent), edit(new QLineEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { setdirty(true); });
    }
    // An edited note cannot close unasked. The shell then has ke_explorer_closequery to ask, whose
    // default answer of 1 agrees, so a test that wants a refusal sets closequeryanswer to -1
    // first.
    bool ke_canclose() override { return !dirty; }
    int ke_explorer_closequery() override { return closequeryanswer; }
    int ke_explorer_selectionchanging() override { return selectionchanginganswer; }
    // The text is stored just while the note is edited, so the presence of the key doubles as the
    // edited mark. The throw comes before the insert, which leaves the map untouched when the
    // event fails.
    void ke_savestate(QVariantMap& state) override
    {
        if (throwonsave)
            throw std::runtime_error("no state today");
        if (dirty)
            state.insert(QStringLiteral("text"), edit->text());
    }
    // The key decides the mode, not the text: a state with an empty text still brings the note
    // back as edited, and a state without the key clears the text and returns to normal mode. The
    // call is counted before the throw, so a failed attempt counts too.
    void ke_restorestate(const QVariantMap& state) override
    {
        ++restores;
        if (throwonrestore)
            throw std::runtime_error("cannot take it back");
        edit->setText(state.value(QStringLiteral("text")).toString());
        setdirty(state.contains(QStringLiteral("text")));
    }
    // The own flag is set first and without condition; telling the shell needs inv_explorer, which
    // may be null when no shell holds the module.
    void setdirty(bool on)
    {
        dirty = on;
        if (inv_explorer)
            inv_explorer->of_setmode(this, on ? cmode::edit : cmode::normal);
    }

    QLineEdit* edit;
    bool dirty = false;
    int closequeryanswer = 1;
    int selectionchanginganswer = 1;
    int restores = 0;
    bool throwonsave = false;
    // Static because the module that restores is created inside of_restorestate, where a test has
    // no instance to prepare. It applies to every note until a test sets it back.
    static inline bool throwonrestore = false;
};

// The registration runs while the program's globals are initialized, so the class name is known
// before a test builds a window. Nothing reads the constant, hence the attribute.
[[maybe_unused]] const bool noteregistered = registerModule<u_note>(QStringLiteral("u_note"));

// The same note, one module for every item naming the class.
class u_sharednote : public u_note {
    Q_OBJECT
public:
    // The flag is set after the base constructor has built the editor, so the shared note differs
    // from u_note in this flag and its class name alone.
    explicit u_sharednote(QWidget* parent = nullptr) : u_note(parent) { staticclass = true; }
};

[[maybe_unused]] const bool sharedregistered = registerModule<u_sharednote>(QStringLiteral("u_sharednote"));

// A module whose own state nests `depth` levels deep, or holds a text of `bytes` characters.
class u_deep : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // The chain starts as an empty map and is wrapped depth - 1 times: depth 3 gives in, in, and
    // an empty map, three levels under "nested". The state map that holds it adds one more, so the
    // whole state is depth + 1 levels deep. With both numbers at 0 nothing is stored.
    void ke_savestate(QVariantMap& state) override
    {
        if (bytes > 0)
            state.insert(QStringLiteral("text"), QString(bytes, QLatin1Char('x')));
        QVariantMap nested;
        for (int level = 1; level < depth; ++level)
            nested = QVariantMap{{QStringLiteral("in"), nested}};
        if (depth > 0)
            state.insert(QStringLiteral("nested"), nested);
    }
    // Both numbers are read each time a state is saved, so they can be set after the module is
    // open. They are shared by all instances and outlive a test, which is why the test using them
    // puts them back to 0.
    static inline int depth = 0;
    static inline qsizetype bytes = 0;
};

[[maybe_unused]] const bool deepregistered = registerModule<u_deep>(QStringLiteral("u_deep"));

// How deep a map nests (1 for a flat one), walked without recursion.
int depthof(const QVariantMap& map)
{
    int depth = 0;
    QVariantMap at = map;
    // Each pass counts one map and steps into its first value that is itself a map. Deeper
    // siblings would be missed, which is enough for the single chain u_deep builds.
    for (;;) {
        ++depth;
        const auto it = std::find_if(at.cbegin(), at.cend(),
                                     [](const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; });
        if (it == at.cend())
            return depth;
        // The iterator points into the map being replaced. toMap() hands back its value before the
        // assignment takes place, so the iterator is finished with by then.
        at = it->toMap();
    }
}

// Home, two notes, and a folder with two children; all expanded.
void fillsample(moduletable& t)
{
    // The arguments are parent node, own node, label, class and a position that counts up within
    // the parent. The tests rely on these node numbers: 10 is the parent of 11 and 12, and 20
    // names a class that is not registered here.
    t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1);
    t.add(0, 2, QStringLiteral("Docs"), QStringLiteral("u_note"), 2);
    t.add(0, 3, QStringLiteral("Memo"), QStringLiteral("u_note"), 3);
    t.add(0, 10, QStringLiteral("Folder"), QStringLiteral("u_rec"), 4);
    t.add(10, 11, QStringLiteral("A"), QStringLiteral("u_rec"), 1);
    t.add(10, 12, QStringLiteral("B"), QStringLiteral("u_rec"), 2);
    t.add(0, 20, QStringLiteral("Missing"), QStringLiteral("u_missing"), 5);
}

// Populating opens the first item, so a new window already has one tab, Home in the sample. The
// caller owns the window alone, and resetting the pointer ends it.
std::unique_ptr<testwindow> newwindow(const moduletable& table)
{
    auto w = std::make_unique<testwindow>();
    w->registerall();
    w->populate(table);
    return w;
}

std::unique_ptr<testwindow> newwindow()
{
    moduletable t;
    fillsample(t);
    return newwindow(t);
}

// Tabs are counted from 0 here as in QTabWidget, while the shell's own indexes, such as
// of_getselectedindex, count from 1.
QStringList tabtexts(const testwindow& w)
{
    QStringList t;
    for (int i = 0; i < w.sheets->count(); ++i)
        t << w.sheets->tabText(i);
    return t;
}

// The captions of the Back or Forward drop-down, as the user sees them.
QStringList historymenu(testwindow& w, const QString& button)
{
    // A disabled button means an empty history and gives an empty list. A press that fails gives a
    // list with a message in it instead, so it cannot pass for an empty history in a comparison.
    if (!w.toolbar->of_isbuttonenabled(button))
        return {};
    if (!pressarrow(w.toolbar, button))
        return {QStringLiteral("(the arrow could not be pressed)")};
    // The captions are read while the menu is still open. It is closed afterwards because an open
    // popup would catch the next mouse click of the test.
    QMenu* menu = openmenu();
    QStringList texts = menutexts(menu);
    if (menu)
        menu->close();
    return texts;
}

// Slots count from 1 and may hold an object that is gone, so liveness is tested before the name.
// The first slot with the label decides; if its module is not a note, the cast gives null, as does
// a label no slot carries.
u_note* notemodule(const testwindow& w, const QString& label)
{
    for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
        const str_module* s = w.explorer->of_getslot(n);
        if (n_explorer::of_islive(s->object) && s->displayname == label)
            return qobject_cast<u_note*>(s->object.data());
    }
    return nullptr;
}

// A click on the expand/collapse arrow of an item: changes its expansion, not the selection.
void clickbranch(u_svc_tv* tree, int handle)
{
    // The item's rectangle starts to the right of its branch area, so half an indentation to the
    // left of it hits the arrow. With an indentation of 20 and a left edge at 40 the click lands
    // at x = 30, at half the row's height.
    const QModelIndex idx = tree->of_index(handle);
    const QRect r = tree->visualRect(idx);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.left() - tree->indentation() / 2, r.center().y()));
}

void writefile(const QString& path, const QByteArray& bytes)
{
    // Opening with WriteOnly cuts an existing file to nothing first. If the open fails, QVERIFY
    // records the failure but returns just from this helper, and the test goes on. The bytes are
    // on disk once f is destroyed at the end.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened and an empty one both give an empty array, so a test for which the
// difference matters checks that the result is not empty.
QByteArray readfile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Used with QTest::ignoreMessage where the wording does not matter. That call takes one message
// out of the log and also fails the test when the message does not come, so it has to stand before
// the call that warns and be repeated for each message.
const QRegularExpression anywarning(QStringLiteral("^zemexp: "));

// Handles form an unbroken run from of_firsthandle on, one for each item, so the whole tree can be
// searched without walking its branches. The first match wins for a repeated label, and 0 stands
// for no match.
int handleof(const zemexp::explorerwindow& window, const QString& label)
{
    u_tv_explorer* tree = window.view()->treeview();
    for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
        treeviewitem item;
        if (tree->getitem(h, item) == 1 && item.Label == label)
            return h;
    }
    return 0;
}

QStringList tabsof(const zemexp::explorerwindow& window)
{
    QStringList t;
    for (int i = 0; i < window.view()->sheets()->count(); ++i)
        t << window.view()->sheets()->tabText(i);
    return t;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. Each test builds its own windows and temporary
// folder, so what can leak from one to the next is the static switches of the modules above.
class test_session : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void roundTripThroughTheWidgets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        u_note* docs = notemodule(*w, QStringLiteral("Docs"));
        QVERIFY(docs);
        docs->edit->setFocus();
        QTest::keyClicks(docs->edit, QStringLiteral("typed before the crash"));
        // The keys reach the editor as user input, so setdirty switches the module to edit mode
        // and the tree item gets its marker. Setting the text from code would leave the note
        // unedited and out of the saved text.
        QCOMPARE(w->label(w->handle(QStringLiteral("Docs"))), QStringLiteral("Docs (*)"));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("A"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Home"))));
        // The visits so far are Home, Docs, A, Memo and Home again. Going back one step stands on
        // Memo, with A, Docs and Home behind it, newest first, and the last Home ahead.
        QVERIFY(clickbutton(w->toolbar, n_explorer::back_button)); // back to Memo
        clickbranch(w->tree, w->handle(QStringLiteral("Folder")));
        QVERIFY(!w->tree->isExpanded(w->tree->of_index(w->handle(QStringLiteral("Folder")))));
        // Hiding the tree comes after the last mouse click on it, as a hidden tree has nothing to
        // click.
        QVERIFY(clickbutton(w->toolbar, n_explorer::folder_button));
        QVERIFY(!w->tree->isVisible());

        // The lists are taken from the live widgets and checked against written-out values here.
        // The restored window can then be compared with them without two equal mistakes hiding
        // each other.
        const QStringList tabs = tabtexts(*w);
        const QStringList back = historymenu(*w, n_explorer::back_button);
        const QStringList forward = historymenu(*w, n_explorer::forward_button);
        QCOMPARE(tabs, (QStringList{"Home", "Docs", "A", "Memo"}));
        QCOMPARE(back, (QStringList{"A", "Docs (*)", "Home"}));
        QCOMPARE(forward, QStringList{"Home"});
        {
            // The block ends the session before the window is reset, because the session works on
            // the window's explorer and must not outlive it.
            explorersession session(w->explorer.get(), path);
            QCOMPARE(session.of_save(), 1);
        }
        w.reset(); // the window is gone, as after a crash

        auto again = newwindow();
        explorersession session(again->explorer.get(), path);
        QCOMPARE(session.of_restore(), 1);
        QCOMPARE(tabtexts(*again), tabs);
        // The index counts from 1, so the fourth of the four tabs, Memo, is 4. Tab, tree
        // selection, current module and title are checked separately since each could lag behind
        // the others.
        QCOMPARE(again->sheets->of_getselectedindex(), 4);
        QCOMPARE(again->tree->of_selecteditem(), again->handle(QStringLiteral("Memo")));
        QCOMPARE(again->explorer->of_getcurrentmodule(), notemodule(*again, QStringLiteral("Memo")));
        QCOMPARE(again->title->of_getheadertext(), QStringLiteral("Memo"));
        QCOMPARE(historymenu(*again, n_explorer::back_button), back);
        QCOMPARE(historymenu(*again, n_explorer::forward_button), forward);
        u_note* restored = notemodule(*again, QStringLiteral("Docs"));
        QVERIFY(restored);
        QCOMPARE(restored->edit->text(), QStringLiteral("typed before the crash"));
        // One call proves that the text came from the saved state and that the module was not
        // handed it a second time when the front module was chosen.
        QCOMPARE(restored->restores, 1);
        QCOMPARE(again->label(again->handle(QStringLiteral("Docs"))), QStringLiteral("Docs (*)"));
        QVERIFY(!restored->ke_canclose());
        QVERIFY(!again->tree->isExpanded(again->tree->of_index(again->handle(QStringLiteral("Folder")))));
        QVERIFY(!again->tree->isVisible());
        QVERIFY(!again->toolbar->of_isbuttonchecked(n_explorer::folder_button));

        // The restored window works as usual: Back goes where the menu said.
        QVERIFY(clickbutton(again->toolbar, n_explorer::back_button));
        QCOMPARE(again->tree->of_selecteditem(), again->handle(QStringLiteral("A")));
    }

    void restoreOpensThroughTheUsualPathAndReplacesTheFirstModule()
    {
        auto w = newwindow();
        // An entry gives node, class, tab text and the module's own state, and the last flag marks
        // a tab that showed a placeholder. Front and selected are node numbers, not tab positions,
        // so they stay valid in a window whose tabs and handles differ.
        explorerstate st;
        st.modules = {
            {3, QStringLiteral("u_note"), QStringLiteral("Memo"), {{QStringLiteral("text"), QStringLiteral("m")}}},
            {11, QStringLiteral("u_rec"), QStringLiteral("A"), {}},
            {20, QStringLiteral("u_missing"), QStringLiteral("Missing"), {}, true}};
        st.front = 11;
        st.selected = 11;
        // Building the window has already logged the events of Home. Clearing the log leaves just
        // those the restore causes.
        eventlog().clear();
        QCOMPARE(w->explorer->of_restorestate(st), 1);
        // Home could close unasked and is not in the state; the others were initialized as usual,
        // and the placeholder the user saw is back.
        QCOMPARE(tabtexts(*w), (QStringList{"Memo", "A", "Missing"}));
        // This list runs from the start of the window, so Home heads it although its tab has made
        // way. The placeholder for node 20 is missing from it, since no module was opened for it.
        QCOMPARE(w->explorer->opened, (QStringList{"u_rec/Home", "u_note/Memo", "u_rec/A"}));
        QVERIFY(eventlog().contains(QStringLiteral("initialize@11")));
        QCOMPARE(notemodule(*w, QStringLiteral("Memo"))->edit->text(), QStringLiteral("m"));
        QCOMPARE(w->current(), w->module(QStringLiteral("A")));
        QVERIFY(w->explorer->of_getclosed().empty()); // making way is not closing
    }

    void staleEntriesAreSkippedWithOneWarning()
    {
        auto w = newwindow();
        explorerstate st;
        // Node 99 has no row, which is the one module counted as gone. The entries for 3, 11 and
        // 20 are the three whose class does not fit their row or cannot be created. Docs and B
        // remain, in the order of the list.
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}},
                      {99, QStringLiteral("u_rec"), QStringLiteral("Gone"), {}},
                      {3, QStringLiteral("u_rec"), QStringLiteral("Memo"), {}},         // the node names u_note now
                      {11, QStringLiteral("u_nolonger"), QStringLiteral("A"), {}},      // not the node's class
                      {20, QStringLiteral("u_missing"), QStringLiteral("Missing"), {}}, // was there, is gone
                      {12, QStringLiteral("u_rec"), QStringLiteral("B"), {}}};
        st.front = 99;
        st.selected = 99;
        // Of the four history entries 99 and 98 have no row, so two are left. In the same way 97
        // is passed over in the collapsed list while 10 still folds its branch.
        st.back = {99, 2, 98, 1};
        st.collapsed = {97, 10};
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("partly applied: 1 module.*gone skipped; 3 module")));
        QString problem;
        // The result is 1 when the state was applied, 0 when parts of it were skipped and -1 when
        // it was refused as a whole.
        QCOMPARE(w->explorer->of_restorestate(st.of_tovariant(), &problem), 0);
        QVERIFY(!problem.isEmpty());
        QCOMPARE(tabtexts(*w), (QStringList{"Docs", "B"}));
        QCOMPARE(w->explorer->of_getnavigator()->of_getbackcount(), 2);
        QVERIFY(!w->tree->isExpanded(w->tree->of_index(w->handle(QStringLiteral("Folder")))));
        // The selection the state names is gone: the module the strip shows is the current one.
        QCOMPARE(w->explorer->of_getcurrentmodule(), w->sheets->of_getobject(w->sheets->of_getselectedindex()));
    }

    void nothingOpenableChangesNothing()
    {
        auto w = newwindow();
        explorerstate st;
        st.modules = {{99, QStringLiteral("u_rec"), QStringLiteral("Gone"), {}}};
        QTest::ignoreMessage(QtWarningMsg, anywarning);
        // The state itself is readable, so this is 0 and not -1. With no module to take its place,
        // Home keeps its tab.
        QCOMPARE(w->explorer->of_restorestate(st), 0);
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
        QCOMPARE(w->current(), w->module(QStringLiteral("Home")));
    }

    void theTabLimitHoldsWithoutAPrompt()
    {
        moduletable t;
        explorerstate st;
        for (int node = 1; node <= 25; ++node) {
            t.add(0, node, QStringLiteral("M%1").arg(node));
            st.modules.push_back({double(node), QStringLiteral("u_rec"), QStringLiteral("M%1").arg(node), {}});
        }
        // The limit of 20 lets M1 to M20 open and turns five away, among them M25, the one meant
        // for the front. The prompt list is emptied below, before the restore, so a question asked
        // while the window was being built would not count.
        st.front = 25;
        auto w = newwindow(t);
        prompts().requests.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("5 module.*tab limit")));
        QCOMPARE(w->explorer->of_restorestate(st), 0);
        QCOMPARE(w->sheets->count(), 20);
        QVERIFY(prompts().requests.empty());
        QCOMPARE(w->current(), w->module(QStringLiteral("M1"))); // M25 was not opened; the front stays
    }

    void unusableStatesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        explorerstate st;
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}}};
        // The damaged variants start from one good state and change a single thing each, so a
        // refusal can be traced to the version, the format name or the cut and to nothing else.
        const QByteArray good = st.of_encode();
        QVariantMap newer = st.of_tovariant();
        newer.insert(QStringLiteral("version"), explorerstate::version + 1);
        QVariantMap foreign = st.of_tovariant();
        foreign.insert(QStringLiteral("format"), QStringLiteral("something-else"));
        QTest::newRow("truncated") << good.left(good.size() / 2);
        // The length is given because the first byte is zero; without it the literal would end
        // there and this row would repeat the empty one.
        QTest::newRow("corrupt") << QByteArray("\x00\xff{{]]", 6);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("newer version") << QJsonDocument::fromVariant(newer).toJson();
        QTest::newRow("another format") << QJsonDocument::fromVariant(foreign).toJson();
        QTest::newRow("no version") << QByteArray(R"({"format":"zemexp-explorer-state","modules":[]})");
    }

    void unusableStatesAreIgnored()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        writefile(path, bytes);
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        // A refusal is reported twice over, in the log and through the signal, so that a program
        // can show it. The spy must exist before the restore to catch it.
        QSignalSpy warnings(&session, &explorersession::warning);
        QTest::ignoreMessage(QtWarningMsg, anywarning);
        QCOMPARE(session.of_restore(), -1);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
        QCOMPARE(w->current(), w->module(QStringLiteral("Home")));
        QVERIFY(!session.of_ispending()); // nothing changed, nothing to write
    }

    // A session file an editor saved as UTF-16: refused, and the warning says what it must be.
    void aUtf16FileSaysItMustBeUtf8_data()
    {
        QTest::addColumn<bool>("bom");
        QTest::addColumn<bool>("bigendian");
        QTest::newRow("little endian with a byte-order mark") << true << false;
        QTest::newRow("big endian without one") << false << true;
    }
    void aUtf16FileSaysItMustBeUtf8()
    {
        QFETCH(bool, bom);
        QFETCH(bool, bigendian);
        explorerstate st;
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}}};
        const QString text = QString::fromUtf8(st.of_encode());
        // The byte-order mark for little endian is FF FE. The row without a mark has to be
        // recognised from the bytes alone.
        QByteArray bytes = bom ? QByteArray("\xff\xfe", 2) : QByteArray();
        // Each UTF-16 unit is split into two bytes, and the order depends on the row: an opening
        // brace, 007B, becomes 7B 00 in little endian and 00 7B in big endian.
        for (const QChar c : text) {
            const char lo = static_cast<char>(c.unicode() & 0xff);
            const char hi = static_cast<char>(c.unicode() >> 8);
            bytes.append(bigendian ? hi : lo).append(bigendian ? lo : hi);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        writefile(path, bytes);
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        QSignalSpy warnings(&session, &explorersession::warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a session file must be UTF-8")));
        QCOMPARE(session.of_restore(), -1);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
    }

    void fieldsOfTheWrongTypeAreLeftOut()
    {
        auto w = newwindow();
        // Five module entries, of which one is usable. The other four have a text for a node, are
        // a bare number, name a node far out of range, or carry a state that is not a map. The
        // fields after them are wrong in type too, except the front.
        const QByteArray bytes = R"({"format":"zemexp-explorer-state","version":1,
            "modules":[{"node":2,"class":"u_note","tabtext":"Docs"},{"node":"3","class":"u_note"},7,
                       {"node":1e300,"class":"u_rec"},{"node":11,"class":"u_rec","state":"not a map"}],
            "back":"Home","forward":[1,null,2.5],"splitter":[100,-3],"treeshown":"no","front":2})";
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("partly applied: 4 entries of \"modules\"")));
        QCOMPARE(w->explorer->of_restorestate(*explorerstate::of_parse(bytes)), 0);
        QCOMPARE(tabtexts(*w), QStringList{"Docs"});
        // The navigator holds tree handles, not node numbers. Of the three forward entries null is
        // no number and 2.5 names no row, which leaves node 1, Home.
        QCOMPARE(w->explorer->of_getnavigator()->of_getforwardlist(),
                 std::vector<int>{w->handle(QStringLiteral("Home"))});
        QVERIFY(w->tree->isVisible());
    }

    // A full disk: the save says so in the user's words and the file keeps its last good state.
    // Needs a small file system of its own (tmpfs, mounted as root); skipped where that is denied.
    void aFullDiskSaysSoAndKeepsTheLastState()
    {
        QTemporaryDir dir;
        const QByteArray mountpoint = QFile::encodeName(dir.path());
        // The user is tested first, so no mount is tried without the rights for it. A mount that
        // fails skips the test as well.
        if (::geteuid() != 0 || QProcess::execute(QStringLiteral("mount"),
                                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                   QStringLiteral("size=64k"), QStringLiteral("tmpfs"), dir.path()}) != 0)
            QSKIP("cannot mount a small file system here");
        // Declared after the folder and before the window and session, so it runs after those two
        // are gone and before the folder is removed. It also runs when a failed check leaves the
        // test early.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {dir.path()}); });
        const QString path = dir.filePath(QStringLiteral("session.json"));
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        QCOMPARE(session.of_save(), 1);
        const QByteArray good = readfile(path);
        QVERIFY(!good.isEmpty());
        {
            QFile filler(dir.filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // Blocks of 4096 bytes are written until one fails; 64 KiB has room for at most 16.
            // The flush matters, as QFile buffers its writes and would otherwise report the full
            // disk too late for the loop to see.
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        // A state of several pages, as a module with a long text of its own gives.
        w->module(QStringLiteral("Home"))->savedstate[QStringLiteral("draft")] = QString(20000, QLatin1Char('x'));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        QSignalSpy warnings(&session, &explorersession::warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be saved.*the disk is full")));
        QCOMPARE(session.of_save(), -1);
        QCOMPARE(warnings.count(), 1);
        QVERIFY2(warnings.at(0).at(0).toString().contains(QLatin1String("the disk is full")),
                 qPrintable(warnings.at(0).at(0).toString()));
        // The failed save must leave the earlier file byte for byte as it was, which rules out
        // writing over it in place.
        QCOMPARE(readfile(path), good);
    }

    void unwritableFileWarnsOnceAndGoesOn()
    {
        QTemporaryDir dir;
        // A path that leads through a regular file cannot be created by any user. Taking away
        // write permission would not stop a test run as root.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        writefile(blocker, "a file where a folder should be");
        const QString path = blocker + QStringLiteral("/session.json");
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        QSignalSpy warnings(&session, &explorersession::warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be saved")));
        QCOMPARE(session.of_save(), -1);
        // The second failure returns -1 like the first but is not announced again, so a save
        // repeated in the background does not flood the user. The count below proves it.
        QCOMPARE(session.of_save(), -1);
        QCOMPARE(warnings.count(), 1);
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs")))); // the window goes on working
        QCOMPARE(tabtexts(*w), (QStringList{"Home", "Docs"}));
        QVERIFY(QFile::remove(blocker));
        // With the blocker removed, the folder in the path does not exist at all, so a save that
        // succeeds must also have created it.
        QCOMPARE(session.of_save(), 1);
        QVERIFY(!readfile(path).isEmpty());
    }

    void changesAreWrittenASecondLaterNotInsideTheClick()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        // Two changes leave one write waiting and no file yet. The wait below runs the event loop
        // and allows three seconds, a margin over the one-second delay for a slow machine.
        QVERIFY(session.of_ispending());
        QVERIFY(!QFile::exists(path));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
        const std::optional<explorerstate> st = explorerstate::of_decode(readfile(path));
        QVERIFY(st);
        QCOMPARE(st->modules.size(), size_t(3));
        QCOMPARE(st->front, 3);

        // Closing writes at once and stops following the modules that close on the way out.
        QCOMPARE(session.of_close(), 1);
        // The order matters: cleaning up empties the window, and a session still following it
        // would replace the three modules on disk with what is left. After of_close nothing is
        // pending and the file still holds all three.
        QCOMPARE(w->explorer->of_cleanup(), 1);
        QVERIFY(!session.of_ispending());
        QCOMPARE(explorerstate::of_decode(readfile(path))->modules.size(), size_t(3));

        // A disabled session refuses in both directions with -1, even though its file is there and
        // could be read.
        session.of_setenabled(false);
        QCOMPARE(session.of_save(), -1);
        QCOMPARE(session.of_restore(), -1);
    }

    // --- reopening closed modules ----------------------------------------------------------------

    void ctrlShiftTReopensWithTheModulesState()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        u_note* docs = notemodule(*w, QStringLiteral("Docs"));
        QTest::keyClicks(docs->edit, QStringLiteral("draft"));
        // The 2 is a tab position counted from 1, so this is Docs. Its note is edited and may not
        // close unasked, and the default answer of the query lets it go with its draft remembered.
        QVERIFY(clicktabclosebutton(w->sheets, 2)); // asks the module, which agrees
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
        QCOMPARE(w->explorer->of_getclosed().size(), size_t(1));
        QTest::keyClick(w->sheets, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabtexts(*w), (QStringList{"Home", "Docs"}));
        // The module is looked up again because the earlier pointer belongs to the tab that was
        // closed. Its text can come just from the state kept in the closed list.
        u_note* again = notemodule(*w, QStringLiteral("Docs"));
        QCOMPARE(w->explorer->of_getcurrentmodule(), again);
        QCOMPARE(again->edit->text(), QStringLiteral("draft"));
        QCOMPARE(w->label(w->handle(QStringLiteral("Docs"))), QStringLiteral("Docs (*)"));
        QVERIFY(w->explorer->of_getclosed().empty());
        QTest::keyClick(w->sheets, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); // nothing left: nothing
        QCOMPARE(w->sheets->count(), 2);
    }

    void aModuleThrowingFromItsStateEventsStopsAtTheShell()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        u_note* docs = notemodule(*w, QStringLiteral("Docs"));
        QTest::keyClicks(docs->edit, QStringLiteral("draft"));
        docs->throwonsave = true;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("ke_savestate.*no state today")));
        // The exception from the module is logged and goes no further. Both modules are recorded,
        // and the one that threw has an empty state because nothing was inserted before the throw.
        const explorerstate withoutnote = w->explorer->of_getstate();
        QCOMPARE(withoutnote.modules.size(), size_t(2)); // the module is kept, without its own state
        QVERIFY(withoutnote.modules.back().state.isEmpty());
        docs->throwonsave = false;
        const explorerstate saved = w->explorer->of_getstate();
        w.reset();

        auto again = newwindow();
        u_note::throwonrestore = true;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("ke_restorestate.*cannot take it back")));
        const int result = again->explorer->of_restorestate(saved);
        // The flag is put back before any comparison, since a failed QCOMPARE returns from the
        // test at once and would leave every later note throwing on restore.
        u_note::throwonrestore = false;
        // A module that throws while taking its state back still counts as opened, so the result
        // is 1 and its tab comes to the front.
        QCOMPARE(result, 1);
        QCOMPARE(tabtexts(*again), (QStringList{"Home", "Docs"}));
        QCOMPARE(again->explorer->of_getcurrentmodule(), notemodule(*again, QStringLiteral("Docs")));
    }

    void refusedCloseIsNotAClose()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        notemodule(*w, QStringLiteral("Memo"))->closequeryanswer = -1;
        // The click itself arrives, so this check passes. That the module refused shows in the
        // unchanged tab count and in the closed list, which must not offer a module that is still
        // open.
        QVERIFY(clickbutton(w->toolbar, n_explorer::close_button));
        QCOMPARE(w->sheets->count(), 2);
        QVERIFY(w->explorer->of_getclosed().empty());
    }

    void theModuleInFrontMayRefuseTheReopen()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("A"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        QCOMPARE(w->explorer->of_closemodule(w->module(QStringLiteral("A"))), 1);
        notemodule(*w, QStringLiteral("Memo"))->selectionchanginganswer = -1;
        // Reopening A means leaving Memo, and Memo may say no. The entry stays in the closed list
        // in that case, so the same call succeeds once Memo agrees.
        QCOMPARE(w->explorer->of_reopenclosedmodule(), -1);
        QCOMPARE(w->explorer->of_getclosed().size(), size_t(1));
        notemodule(*w, QStringLiteral("Memo"))->selectionchanginganswer = 1;
        QCOMPARE(w->explorer->of_reopenclosedmodule(), 1);
        QCOMPARE(w->current(), w->module(QStringLiteral("A")));
    }

    void forcedCloseAllIsRememberedUpToTen()
    {
        moduletable t;
        for (int node = 1; node <= 12; ++node)
            t.add(0, node, QStringLiteral("M%1").arg(node));
        auto w = newwindow(t);
        // M1 is open from the start, so the clicks begin with M2 and end with all twelve modules
        // in tabs, below the limit of 20.
        for (int node = 2; node <= 12; ++node)
            QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("M%1").arg(node))));
        w->explorer->of_forceclose();
        QCOMPARE(w->explorer->ke_closeallmodules(), 1);
        const auto& closed = w->explorer->of_getclosed();
        // Tabs close from M12 down to M1 and the newest closing stands first. Twelve closings
        // against a limit of ten push out the two oldest, M12 and M11, so the list runs from M1 to
        // M10.
        QCOMPARE(closed.size(), size_t(n_explorer::maxclosed));
        QCOMPARE(closed.front().tabtext, QStringLiteral("M1")); // the last tab went first
        QCOMPARE(closed.back().tabtext, QStringLiteral("M10"));
    }

    void recentlyClosedMenuReopensTheChosenModule()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("A"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("B"))));
        QCOMPARE(w->explorer->of_closemodule(w->module(QStringLiteral("A"))), 1);
        QCOMPARE(w->explorer->of_closemodule(w->module(QStringLiteral("B"))), 1);
        QVERIFY(pressarrow(w->toolbar, n_explorer::close_button));
        QMenu* menu = openmenu();
        QVERIFY(menu);
        QCOMPARE(menutexts(menu).first(), QStringLiteral("Close All Modules"));
        QCOMPARE(menutexts(menu).last(), QStringLiteral("Recently Closed"));
        QMenu* recent = menu->actions().last()->menu();
        // B was closed last and stands first, and the keyboard shortcut belongs to that entry.
        // Triggering the last one instead shows that the menu reopens the chosen module and leaves
        // B remembered.
        QCOMPARE(menutexts(recent), (QStringList{"B", "A"}));
        QCOMPARE(recent->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        recent->actions().last()->trigger();
        menu->close();
        QCOMPARE(w->current(), w->module(QStringLiteral("A")));
        QCOMPARE(w->explorer->of_getclosed().size(), size_t(1));
    }

    void closedModulesOfGoneNodesAreForgotten()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("A"))));
        QCOMPARE(w->explorer->of_closemodule(w->module(QStringLiteral("A"))), 1);
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        // The new table has a row for Home alone, so the remembered module A points to a node
        // without a row. Reopening reports -1, and the list ends up empty instead of keeping an
        // entry that could not be opened.
        w->explorer->of_setmodules(t.ds);
        w->explorer->of_populatemodules();
        QCOMPARE(w->explorer->of_reopenclosedmodule(), -1);
        QVERIFY(w->explorer->of_getclosed().empty());
    }

    // A module can stand on another node's item than the one it was opened from: a single-instance
    // module serves every item of its class, and a module is found by its label, which another row
    // may carry after a refresh. Its row of opening may then be gone, or carry another label; the
    // restored window must show the one module, with its state, where the user left it.
    void aModuleIsRestoredOnTheItemItStandsOn_data()
    {
        QTest::addColumn<QString>("classname");
        QTest::addColumn<bool>("relabel"); // else the row it was opened from is removed
        QTest::newRow("single instance, opening row removed") << QStringLiteral("u_sharednote") << false;
        QTest::newRow("found by label, opening row relabelled") << QStringLiteral("u_note") << true;
    }
    void aModuleIsRestoredOnTheItemItStandsOn()
    {
        QFETCH(QString, classname);
        QFETCH(bool, relabel);
        const bool single = classname == QStringLiteral("u_sharednote");
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1);
        t.add(0, 2, QStringLiteral("Plan"), classname, 2);
        // The two cases differ in how a second item can lead to the same module. A single-instance
        // class needs just the class in common, so the label differs; an ordinary class is found
        // by its label, so both rows say Plan.
        t.add(0, 3, single ? QStringLiteral("Plan B") : QStringLiteral("Plan"), classname, 3);
        auto w = newwindow(t);
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Plan"))));
        auto* note = qobject_cast<u_note*>(w->explorer->of_getcurrentmodule());
        QVERIFY(note);
        note->edit->setFocus();
        QTest::keyClicks(note->edit, QStringLiteral("kept"));
        // The second item shows the same module.
        const int second = single ? w->handle(QStringLiteral("Plan B")) : w->handle(QStringLiteral("Plan")) + 1;
        // When both rows carry the same label, a lookup by label finds the first. The second is
        // reached as the handle that follows it.
        QVERIFY(clickitem(w->tree, second));
        QCOMPARE(w->explorer->of_getcurrentmodule(), note);

        moduletable changed;
        changed.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1);
        // Node 2, where the module was opened, now either has another label or no row at all. Node
        // 3 is the item the module stands on and keeps its row in both cases.
        if (relabel)
            changed.add(0, 2, QStringLiteral("Other plan"), classname, 2);
        changed.add(0, 3, single ? QStringLiteral("Plan B") : QStringLiteral("Plan"), classname, 3);
        w->explorer->of_setmodules(changed.ds);
        w->explorer->of_refreshmodules();
        QCOMPARE(w->explorer->of_getcurrentmodule(), note);
        const QStringList tabs = tabtexts(*w);
        const explorerstate saved = w->explorer->of_getstate();
        w.reset();

        auto again = newwindow(changed);
        QCOMPARE(again->explorer->of_restorestate(saved), 1);
        // One tab for it, as before, named after the item it stands on, which is marked modified.
        QCOMPARE(tabtexts(*again).size(), tabs.size());
        // The tab shows the plain name and the tree item adds the marker for an edited module. The
        // sum of both must match, which ties the tab to the selected item and proves the edited
        // mark came back.
        QCOMPARE(again->sheets->tabText(again->sheets->currentIndex()) + QStringLiteral(" (*)"),
                 again->label(again->tree->of_selecteditem()));
        auto* restored = qobject_cast<u_note*>(again->explorer->of_getcurrentmodule());
        QVERIFY(restored);
        QCOMPARE(restored->edit->text(), QStringLiteral("kept"));
        // The module belongs to node 3, where the user left it, and not to node 2, where it was
        // first opened.
        QCOMPARE(again->explorer->of_getnodeofitem(again->tree->of_selecteditem()), std::optional<double>(3));
    }

    // --- what a restore keeps -----------------------------------------------------------------

    void closedEntriesOfGoneNodesAreSkippedWithTheWarning()
    {
        auto w = newwindow();
        explorerstate st;
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}}};
        // Node 99 has no row and node 11 names another class, so two of three entries are dropped.
        // Memo alone stays for the menu and the shortcut.
        st.closed = {{99, QStringLiteral("u_rec"), QStringLiteral("Gone"), {}},
                     {3, QStringLiteral("u_note"), QStringLiteral("Memo"), {}},
                     {11, QStringLiteral("u_note"), QStringLiteral("A"), {}}}; // the node names u_rec
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("partly applied: 2 closed module")));
        // The one module opens without trouble, yet the result is 0: entries lost from the closed
        // list count as skipped parts too.
        QCOMPARE(w->explorer->of_restorestate(st.of_tovariant()), 0);
        QCOMPARE(w->explorer->of_getclosed().size(), size_t(1));
        QVERIFY(pressarrow(w->toolbar, n_explorer::close_button));
        QMenu* menu = openmenu();
        QVERIFY(menu);
        QCOMPARE(menutexts(menu->actions().last()->menu()), QStringList{"Memo"});
        menu->close();
        QTest::keyClick(w->sheets, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); // the first one reopens
        QCOMPARE(tabtexts(*w), (QStringList{"Docs", "Memo"}));
    }

    void anOverLongListMakesTheStateDamaged_data()
    {
        QTest::addColumn<QString>("list");
        // The row's name is the name of the list as well, and the test looks for it in the problem
        // text, so it has to be spelled as in the saved state.
        for (const char* list : {"back", "forward", "expanded", "closed"})
            QTest::newRow(list) << QString::fromLatin1(list);
    }

    void anOverLongListMakesTheStateDamaged()
    {
        QFETCH(QString, list);
        auto w = newwindow();
        explorerstate st;
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}}};
        st.front = st.selected = 2;
        // One entry over the limit is the smallest list that must be refused. The entries name
        // nodes that exist, so the length is the sole reason for the refusal.
        const size_t count = explorerstate::maxentries + 1;
        if (list == QLatin1String("back"))
            st.back.assign(count, 3);
        else if (list == QLatin1String("forward"))
            st.forward.assign(count, 3);
        else if (list == QLatin1String("expanded"))
            st.expanded.assign(count, 10);
        else
            st.closed.assign(count, {3, QStringLiteral("u_note"), QStringLiteral("Memo"), {}});
        QString problem;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not applied: it is damaged")));
        QCOMPARE(w->explorer->of_restorestate(st.of_tovariant(), &problem), -1);
        QVERIFY2(problem.contains(list), qPrintable(problem));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not applied: it is damaged")));
        // A state passed as a struct does not go through the conversion from a variant map, so the
        // limit has to hold on this path separately.
        QCOMPARE(w->explorer->of_restorestate(st), -1); // handed over as it is, too
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
        QVERIFY(w->explorer->of_getclosed().empty());
    }

    void fractionalNodeIdsRoundTrip()
    {
        moduletable t;
        fillsample(t);
        const int row = t.add(0, 4, QStringLiteral("Half"), QStringLiteral("u_note"), 6);
        // The row is added with a whole number and then given 1.5. The value is chosen to expose a
        // conversion to integer: cut off it would mean node 1, Home, and rounded up node 2, Docs,
        // both of which exist and would be picked silently.
        QCOMPARE(t.ds.setitem(row, QStringLiteral("node"), 1.5), 1);
        auto w = newwindow(t);
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Half"))));
        QTest::keyClicks(notemodule(*w, QStringLiteral("Half"))->edit, QStringLiteral("half"));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Half"))));
        const explorerstate st = w->explorer->of_getstate();
        QCOMPARE(st.selected, 1.5);
        QCOMPARE(st.front, 1.5);
        QCOMPARE(st.modules.at(1).node, 1.5);
        // The visits are Home, Half, Docs and Half, so the newest entry behind the current item is
        // Docs, node 2.
        QCOMPARE(st.back.front(), 2.0);
        const std::optional<explorerstate> read = explorerstate::of_decode(st.of_encode());
        QVERIFY(read);
        // 1.5 has an exact binary form, so it survives the way through JSON unchanged and the
        // whole state can be compared for equality.
        QCOMPARE(*read, st);
        w.reset();

        auto again = newwindow(t);
        QCOMPARE(again->explorer->of_restorestate(*read), 1);
        QCOMPARE(tabtexts(*again), (QStringList{"Home", "Half", "Docs"}));
        QCOMPARE(again->tree->of_selecteditem(), again->handle(QStringLiteral("Half")));
        QCOMPARE(notemodule(*again, QStringLiteral("Half"))->edit->text(), QStringLiteral("half"));
    }

    void theStatusBarFollowsTheFrontModuleWhenTheSavedFrontIsGone()
    {
        auto w = newwindow();
        explorerstate st;
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}},
                      {3, QStringLiteral("u_note"), QStringLiteral("Memo"), {}}};
        // A front that no longer exists is a preference that cannot be met, not a lost part: the
        // result is still 1 and no warning is expected. The status bar must then describe the
        // module that is current in its place.
        st.front = st.selected = 99;
        QCOMPARE(w->explorer->of_restorestate(st), 1);
        u_explorer* current = w->explorer->of_getcurrentmodule();
        QVERIFY(current);
        QCOMPARE(w->status->of_gettext(1), current->ke_getstatustext());
    }

    void restoredTabTextsAreCutAndBothHistoryListsCapped()
    {
        auto w = newwindow();
        explorerstate st;
        st.modules = {{2, QStringLiteral("u_note"), QString(qsizetype{10} * 1024 * 1024, QLatin1Char('D')), {}}};
        st.closed = {{3, QStringLiteral("u_note"), QString(qsizetype{10} * 1024 * 1024, QLatin1Char('M')), {}}};
        st.front = st.selected = 2;
        // Both lists are exactly as long as a state may be, so the state is accepted. The
        // navigator then cuts them to its own maximum.
        st.back.assign(explorerstate::maxentries, 1);
        st.forward.assign(explorerstate::maxentries, 3);
        const std::optional<explorerstate> read = explorerstate::of_decode(st.of_encode());
        QVERIFY(read);
        QCOMPARE(read->modules.front().tabtext.size(), explorerstate::maxtext);
        QCOMPARE(read->closed.front().tabtext.size(), explorerstate::maxtext);
        QCOMPARE(w->explorer->of_restorestate(st), 1); // handed over as it is: cut on the way in
        QCOMPARE(w->explorer->of_getclosed().front().tabtext.size(), explorerstate::maxtext);
        const n_explorer_navigator* nav = w->explorer->of_getnavigator();
        QCOMPARE(nav->of_getbackcount(), nav->of_getmaxlist());
        QCOMPARE(nav->of_getforwardcount(), nav->of_getmaxlist());
        // The size of the state taken from the window shows that neither the long texts nor the
        // long lists live on in it; one uncut text of ten million characters would exceed this
        // limit by far.
        QVERIFY(w->explorer->of_getstate().of_encode().size() < qsizetype{64} * 1024);
    }

    // --- module states the reader could not take back --------------------------------------

    void moduleStatesBeyondTheLimitsAreNotSaved_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<bool>("kept");
        // The depth is one below the limit because the state map around the nested chain is a
        // level of its own, which brings the whole state exactly to the limit.
        QTest::newRow("100 levels: kept") << explorerstate::maxstatedepth - 1 << qsizetype(0) << true;
        QTest::newRow("1,100 levels") << 1100 << qsizetype(0) << false;
        QTest::newRow("30,000 levels") << 30000 << qsizetype(0) << false;
        // The 100 bytes held back leave room for the key, quotes and braces around the text, which
        // count towards the size as well.
        QTest::newRow("just under 1 MiB: kept") << 0 << qsizetype(explorerstate::maxstatebytes - 100) << true;
        QTest::newRow("2 MiB") << 0 << qsizetype(2 * explorerstate::maxstatebytes) << false;
    }

    void moduleStatesBeyondTheLimitsAreNotSaved()
    {
        QFETCH(int, depth);
        QFETCH(qsizetype, bytes);
        QFETCH(bool, kept);
        moduletable t;
        fillsample(t);
        t.add(0, 30, QStringLiteral("Deep"), QStringLiteral("u_deep"), 7);
        auto w = newwindow(t);
        // Docs is edited so that it has a state of its own. The later check on it shows that an
        // oversized neighbour costs that neighbour's state and nothing else.
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        QTest::keyClicks(notemodule(*w, QStringLiteral("Docs"))->edit, QStringLiteral("kept"));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Deep"))));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        explorersession session(w->explorer.get(), path);
        u_deep::depth = depth;
        u_deep::bytes = bytes;
        if (!kept) // once, naming the module, however often it is saved
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("state of module u_deep \\(node 30\\) is not saved")));
        QCOMPARE(session.of_save(), 1);
        QCOMPARE(session.of_save(), 1);
        u_deep::depth = 0;
        u_deep::bytes = 0;
        QString problem;
        const std::optional<explorerstate> read = explorerstate::of_decode(readfile(path), &problem);
        QVERIFY2(read, qPrintable(problem));
        // The reader has no complaint, which means the oversized state was left out while saving.
        // Had it been written, it could have made the whole file unreadable.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(read->modules.size(), size_t(3));
        QCOMPARE(read->modules[1].state.value(QStringLiteral("text")).toString(), QStringLiteral("kept"));
        QCOMPARE(read->modules[2].state.isEmpty(), !kept);
        // The chain under "nested" is depth levels deep without the state map around it, so the
        // same number must come back after the trip through the file.
        if (kept && depth > 0)
            QCOMPARE(depthof(read->modules[2].state.value(QStringLiteral("nested")).toMap()), depth);
        w.reset();
        auto again = newwindow(t);
        explorersession next(again->explorer.get(), path);
        QCOMPARE(next.of_restore(), 1);
        QCOMPARE(tabtexts(*again), (QStringList{"Home", "Docs", "Deep"}));
    }

    // --- the session file -----------------------------------------------------------------

    void sessionFilesThatAreNotRegularFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << "fifo"
                                << "is not a regular file";
        QTest::newRow("a link to /dev/zero") << "zero"
                                             << "is not a regular file";
        QTest::newRow("a link to /dev/null") << "null"
                                             << "is not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "is a directory";
        // 2 GiB are 2048 MiB; less the 64 MiB that may be read, 1984 MiB remain, which is about
        // 1.94 GiB and shown as 1.9.
        QTest::newRow("a 2 GiB sparse file, replaced by the next save")
            << "sparse"
            << "is 2 GiB, 1.9 GiB larger than the read limit of 64 MiB";
    }

    void sessionFilesThatAreNotRegularFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading normally blocks until something writes to it, so a
            // session that opened it blindly would hang the window at its start.
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("zero") || kind == QLatin1String("null")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/") + kind, path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The cast comes before the shift because 2 shifted by 30 does not fit into a 32-bit
            // int. Growing an empty file this way leaves a hole, so it takes up next to no disk
            // space.
            QVERIFY(f.resize(qint64(2) << 30));
        }
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        QSignalSpy warnings(&session, &explorersession::warning);
        // The path is escaped since it contains characters with a meaning in regular expressions,
        // such as the dot before json.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(path) + QStringLiteral(" ") + said));
        QCOMPARE(session.of_restore(), -1); // at once: nothing waits for a writer or reads without end
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(tabtexts(*w), QStringList{"Home"});

        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs"))));
        if (kind == QLatin1String("sparse")) { // a regular file: the session takes its place
            QCOMPARE(session.of_save(), 1);
            QVERIFY(explorerstate::of_decode(readfile(path)));
            return;
        }
        // Saving writes nothing there and says so once; the window goes on.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be saved to ") +
                                                              QRegularExpression::escape(path)));
        QCOMPARE(session.of_save(), -1);
        QCOMPARE(session.of_save(), -1);
        // One warning came from the restore and one from the two failed saves together, which
        // makes two.
        QCOMPARE(warnings.count(), 2);
        struct stat st {};
        // lstat looks at the link itself. stat would follow it to the device and could not tell
        // whether the link had been replaced.
        QCOMPARE(::lstat(native.constData(), &st), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(st.st_mode));
        else if (kind == QLatin1String("zero") || kind == QLatin1String("null"))
            QVERIFY(S_ISLNK(st.st_mode));
        else if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(st.st_mode));
        // The filters System and Hidden are needed to list FIFOs and names that start with a dot;
        // without them a leftover temporary file could go unseen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden),
                 QStringList{"session.json"}); // no temporary file left beside it
        // Both devices are still character devices, so no save went through a link and put a
        // regular file in place of its target.
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        QCOMPARE(::stat("/dev/zero", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        QCOMPARE(tabtexts(*w), (QStringList{"Home", "Docs", "Memo"}));
    }

    // --- the one-call window ---------------------------------------------------------------

    void theReadyMadeWindowKeepsItsSessionInOneCall()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        moduletable t;
        fillsample(t);
        {
            // The block closes and destroys the first window before the file is read. Closing it
            // is what writes the session, with no call for it in the test.
            zemexp::explorerwindow window;
            QVERIFY(window.of_setsessionfile(path)); // before the table: restored once it is shown
            window.view()->of_setmodules(t.ds);
            window.show();
            QVERIFY(clickitem(window.view()->treeview(), handleof(window, QStringLiteral("Docs"))));
            QVERIFY(clickitem(window.view()->treeview(), handleof(window, QStringLiteral("Memo"))));
            QVERIFY(window.close());
        }
        const std::optional<explorerstate> written = explorerstate::of_decode(readfile(path));
        QVERIFY(written);
        QCOMPARE(written->modules.size(), size_t(3));

        zemexp::explorerwindow window;
        QVERIFY(window.of_setsessionfile(path));
        window.view()->of_setmodules(t.ds);
        // Setting the table is enough to bring the tabs back; this second window has not been
        // shown.
        QCOMPARE(tabsof(window), (QStringList{"Home", "Docs", "Memo"}));
        QCOMPARE(window.explorer()->of_getcurrentmodule()->nodeid(), 3);
        window.explorer()->of_forceclose();
    }

    void aPlacedViewRunsTheCloseSequenceInItsWindowsCloseEvent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        moduletable t;
        fillsample(t);
        QWidget host;
        // The host owns the view through the parent, and the layout as well, so neither is deleted
        // by hand. The view has to notice the closing of a window that is not its own.
        auto* view = new explorerview(&host);
        (new QVBoxLayout(&host))->addWidget(view);
        view->of_setmodules(t.ds);
        QVERIFY(view->of_setsessionfile(path));
        host.show();
        QVERIFY(clickitem(view->treeview(), view->treeview()->of_firsthandle() + 1)); // Docs
        auto* docs = qobject_cast<u_note*>(view->of_getexplorer()->of_getcurrentmodule());
        QVERIFY(docs);
        QTest::keyClicks(docs->edit, QStringLiteral("draft"));
        // The note refuses first, so the close event must be turned down. Both tabs stay, and the
        // file already holds the two modules as they were.
        docs->closequeryanswer = -1;
        QVERIFY(!host.close()); // refused: the window stays, the file is the window as it was
        QCOMPARE(view->sheets()->count(), 2);
        QCOMPARE(explorerstate::of_decode(readfile(path))->modules.size(), size_t(2));
        docs->closequeryanswer = 1;
        QVERIFY(host.close()); // agreed while still edited: the changes were let go
        QCOMPARE(view->sheets()->count(), 0);
        const std::optional<explorerstate> written = explorerstate::of_decode(readfile(path));
        QVERIFY(written);
        // Docs agreed to close with its draft unsaved, which gives the draft up. The file then
        // leaves Docs out, so the next start does not bring back changes the user let go, and Home
        // becomes the front.
        QCOMPARE(written->modules.size(), size_t(1));
        QCOMPARE(written->front, 1.0);
    }

    void theWindowTitleMayFollowTheModuleInFront()
    {
        moduletable t;
        fillsample(t);
        zemexp::explorerwindow window;
        window.setWindowTitle(QStringLiteral("App"));
        window.view()->of_setmodules(t.ds);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("App"));
        window.of_settitlefollowsmodule(true);
        // The [*] is Qt's placeholder for the modified mark: windowTitle() returns it as written,
        // and the title bar shows an asterisk there while the window is marked as modified. The
        // window's own title is kept behind the dash.
        QCOMPARE(window.windowTitle(), QStringLiteral("Home[*] \u2014 App"));
        QVERIFY(clickitem(window.view()->treeview(), handleof(window, QStringLiteral("Docs"))));
        QCOMPARE(window.windowTitle(), QStringLiteral("Docs[*] \u2014 App"));
        QVERIFY(!window.isWindowModified());
        auto* docs = qobject_cast<u_note*>(window.explorer()->of_getcurrentmodule());
        QTest::keyClicks(docs->edit, QStringLiteral("x"));
        QVERIFY(window.isWindowModified());
        QCOMPARE(window.windowTitle(), QStringLiteral("Docs[*] \u2014 App")); // the marker is Qt's, not the label's
        QVERIFY(clickitem(window.view()->treeview(), handleof(window, QStringLiteral("Memo"))));
        // Docs is still edited, but the mark describes the module in front, and that is now Memo.
        QVERIFY(!window.isWindowModified());
        window.hide(); // (a shown tree given the focus back would open its first module again)
        // Docs still has unsaved text, so the closing is forced to keep it from being held up.
        window.explorer()->of_forceclose();
        QCOMPARE(window.explorer()->of_cleanup(), 1);
        // The title may change after the cleanup has returned, so this check runs the event loop
        // until it does. With no module in front the window's own title stands alone.
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("App"));
        window.of_settitlefollowsmodule(false);
        QCOMPARE(window.windowTitle(), QStringLiteral("App"));
    }
};

// The classes with Q_OBJECT are defined in this source and not in a header, so the code generated
// by moc is included after them, where their definitions are complete.
ZEMEXP_TEST_MAIN(test_session)
#include "test_session.moc"

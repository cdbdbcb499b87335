#include "explorerfixture.h"

#include <zemexp/shell/explorersession.h>
#include <zemexp/controller/explorerstate.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>

#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// A module with one line of text: typing puts it in edit mode, and its text is its own state.
class u_note : public u_explorer {
    Q_OBJECT
public:
    explicit u_note(QWidget* parent = nullptr) : u_explorer(parent), edit(new QLineEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { setdirty(true); });
    }
    bool ke_canclose() override { return !dirty; }
    int ke_explorer_closequery() override { return closequeryanswer; }
    int ke_explorer_selectionchanging() override { return selectionchanginganswer; }
    void ke_savestate(QVariantMap& state) override
    {
        if (throwonsave)
            throw std::runtime_error("no state today");
        if (dirty)
            state.insert(QStringLiteral("text"), edit->text());
    }
    void ke_restorestate(const QVariantMap& state) override
    {
        ++restores;
        if (throwonrestore)
            throw std::runtime_error("cannot take it back");
        edit->setText(state.value(QStringLiteral("text")).toString());
        setdirty(state.contains(QStringLiteral("text")));
    }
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
    static inline bool throwonrestore = false;
};

[[maybe_unused]] const bool noteregistered = registerModule<u_note>(QStringLiteral("u_note"));

// Home, two notes, and a folder with two children; all expanded.
void fillsample(moduletable& t)
{
    t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1);
    t.add(0, 2, QStringLiteral("Docs"), QStringLiteral("u_note"), 2);
    t.add(0, 3, QStringLiteral("Memo"), QStringLiteral("u_note"), 3);
    t.add(0, 10, QStringLiteral("Folder"), QStringLiteral("u_rec"), 4);
    t.add(10, 11, QStringLiteral("A"), QStringLiteral("u_rec"), 1);
    t.add(10, 12, QStringLiteral("B"), QStringLiteral("u_rec"), 2);
    t.add(0, 20, QStringLiteral("Missing"), QStringLiteral("u_missing"), 5);
}

std::unique_ptr<explorerwindow> newwindow(const moduletable& table)
{
    auto w = std::make_unique<explorerwindow>();
    w->registerall();
    w->populate(table);
    return w;
}

std::unique_ptr<explorerwindow> newwindow()
{
    moduletable t;
    fillsample(t);
    return newwindow(t);
}

QStringList tabtexts(const explorerwindow& w)
{
    QStringList t;
    for (int i = 0; i < w.sheets->count(); ++i)
        t << w.sheets->tabText(i);
    return t;
}

// The captions of the Back or Forward drop-down, as the user sees them.
QStringList historymenu(explorerwindow& w, const QString& button)
{
    if (!w.toolbar->of_isbuttonenabled(button))
        return {};
    if (!pressarrow(w.toolbar, button))
        return {QStringLiteral("(the arrow could not be pressed)")};
    QMenu* menu = openmenu();
    const QStringList texts = menutexts(menu);
    if (menu)
        menu->close();
    return texts;
}

u_note* notemodule(const explorerwindow& w, const QString& label)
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
    const QModelIndex idx = tree->of_index(handle);
    const QRect r = tree->visualRect(idx);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.left() - tree->indentation() / 2, r.center().y()));
}

void writefile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readfile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QRegularExpression anywarning(QStringLiteral("^zemexp: "));

} // namespace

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
        QCOMPARE(w->label(w->handle(QStringLiteral("Docs"))), QStringLiteral("Docs (*)"));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("A"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Home"))));
        QVERIFY(clickbutton(w->toolbar, n_explorer::back_button)); // back to Memo
        clickbranch(w->tree, w->handle(QStringLiteral("Folder")));
        QVERIFY(!w->tree->isExpanded(w->tree->of_index(w->handle(QStringLiteral("Folder")))));
        QVERIFY(clickbutton(w->toolbar, n_explorer::folder_button));
        QVERIFY(!w->tree->isVisible());

        const QStringList tabs = tabtexts(*w);
        const QStringList back = historymenu(*w, n_explorer::back_button);
        const QStringList forward = historymenu(*w, n_explorer::forward_button);
        QCOMPARE(tabs, (QStringList{"Home", "Docs", "A", "Memo"}));
        QCOMPARE(back, (QStringList{"A", "Docs (*)", "Home"}));
        QCOMPARE(forward, QStringList{"Home"});
        {
            explorersession session(w->explorer.get(), path);
            QCOMPARE(session.of_save(), 1);
        }
        w.reset(); // the window is gone, as after a crash

        auto again = newwindow();
        explorersession session(again->explorer.get(), path);
        QCOMPARE(session.of_restore(), 1);
        QCOMPARE(tabtexts(*again), tabs);
        QCOMPARE(again->sheets->of_getselectedindex(), 4);
        QCOMPARE(again->tree->of_selecteditem(), again->handle(QStringLiteral("Memo")));
        QCOMPARE(again->explorer->of_getcurrentmodule(), notemodule(*again, QStringLiteral("Memo")));
        QCOMPARE(again->title->of_getheadertext(), QStringLiteral("Memo"));
        QCOMPARE(historymenu(*again, n_explorer::back_button), back);
        QCOMPARE(historymenu(*again, n_explorer::forward_button), forward);
        u_note* restored = notemodule(*again, QStringLiteral("Docs"));
        QVERIFY(restored);
        QCOMPARE(restored->edit->text(), QStringLiteral("typed before the crash"));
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
        explorerstate st;
        st.modules = {
            {3, QStringLiteral("u_note"), QStringLiteral("Memo"), {{QStringLiteral("text"), QStringLiteral("m")}}},
            {11, QStringLiteral("u_rec"), QStringLiteral("A"), {}},
            {20, QStringLiteral("u_missing"), QStringLiteral("Missing"), {}, true}};
        st.front = 11;
        st.selected = 11;
        eventlog().clear();
        QCOMPARE(w->explorer->of_restorestate(st), 1);
        // Home could close unasked and is not in the state; the others were initialized as usual,
        // and the placeholder the user saw is back.
        QCOMPARE(tabtexts(*w), (QStringList{"Memo", "A", "Missing"}));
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
        st.modules = {{2, QStringLiteral("u_note"), QStringLiteral("Docs"), {}},
                      {99, QStringLiteral("u_rec"), QStringLiteral("Gone"), {}},
                      {3, QStringLiteral("u_rec"), QStringLiteral("Memo"), {}},         // the node names u_note now
                      {11, QStringLiteral("u_nolonger"), QStringLiteral("A"), {}},      // not the node's class
                      {20, QStringLiteral("u_missing"), QStringLiteral("Missing"), {}}, // was there, is gone
                      {12, QStringLiteral("u_rec"), QStringLiteral("B"), {}}};
        st.front = 99;
        st.selected = 99;
        st.back = {99, 2, 98, 1};
        st.collapsed = {97, 10};
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("partly applied: 1 module.*gone skipped; 3 module")));
        QString problem;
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
        const QByteArray good = st.of_encode();
        QVariantMap newer = st.of_tovariant();
        newer.insert(QStringLiteral("version"), explorerstate::version + 1);
        QVariantMap foreign = st.of_tovariant();
        foreign.insert(QStringLiteral("format"), QStringLiteral("something-else"));
        QTest::newRow("truncated") << good.left(good.size() / 2);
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
        QSignalSpy warnings(&session, &explorersession::warning);
        QTest::ignoreMessage(QtWarningMsg, anywarning);
        QCOMPARE(session.of_restore(), -1);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
        QCOMPARE(w->current(), w->module(QStringLiteral("Home")));
        QVERIFY(!session.of_ispending()); // nothing changed, nothing to write
    }

    void fieldsOfTheWrongTypeAreLeftOut()
    {
        auto w = newwindow();
        const QByteArray bytes = R"({"format":"zemexp-explorer-state","version":1,
            "modules":[{"node":2,"class":"u_note","tabtext":"Docs"},{"node":"3","class":"u_note"},7,
                       {"node":1e300,"class":"u_rec"},{"node":11,"class":"u_rec","state":"not a map"}],
            "back":"Home","forward":[1,null,2.5],"splitter":[100,-3],"treeshown":"no","front":2})";
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("partly applied: 4 entries of \"modules\"")));
        QCOMPARE(w->explorer->of_restorestate(*explorerstate::of_parse(bytes)), 0);
        QCOMPARE(tabtexts(*w), QStringList{"Docs"});
        QCOMPARE(w->explorer->of_getnavigator()->of_getforwardlist(),
                 std::vector<int>{w->handle(QStringLiteral("Home"))});
        QVERIFY(w->tree->isVisible());
    }

    void unwritableFileWarnsOnceAndGoesOn()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        writefile(blocker, "a file where a folder should be");
        const QString path = blocker + QStringLiteral("/session.json");
        auto w = newwindow();
        explorersession session(w->explorer.get(), path);
        QSignalSpy warnings(&session, &explorersession::warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be saved")));
        QCOMPARE(session.of_save(), -1);
        QCOMPARE(session.of_save(), -1);
        QCOMPARE(warnings.count(), 1);
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Docs")))); // the window goes on working
        QCOMPARE(tabtexts(*w), (QStringList{"Home", "Docs"}));
        QVERIFY(QFile::remove(blocker));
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
        QVERIFY(session.of_ispending());
        QVERIFY(!QFile::exists(path));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
        const std::optional<explorerstate> st = explorerstate::of_decode(readfile(path));
        QVERIFY(st);
        QCOMPARE(st->modules.size(), size_t(3));
        QCOMPARE(st->front, 3);

        // Closing writes at once and stops following the modules that close on the way out.
        QCOMPARE(session.of_close(), 1);
        QCOMPARE(w->explorer->of_cleanup(), 1);
        QVERIFY(!session.of_ispending());
        QCOMPARE(explorerstate::of_decode(readfile(path))->modules.size(), size_t(3));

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
        QVERIFY(clicktabclosebutton(w->sheets, 2)); // asks the module, which agrees
        QCOMPARE(tabtexts(*w), QStringList{"Home"});
        QCOMPARE(w->explorer->of_getclosed().size(), size_t(1));
        QTest::keyClick(w->sheets, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabtexts(*w), (QStringList{"Home", "Docs"}));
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
        u_note::throwonrestore = false;
        QCOMPARE(result, 1);
        QCOMPARE(tabtexts(*again), (QStringList{"Home", "Docs"}));
        QCOMPARE(again->explorer->of_getcurrentmodule(), notemodule(*again, QStringLiteral("Docs")));
    }

    void refusedCloseIsNotAClose()
    {
        auto w = newwindow();
        QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("Memo"))));
        notemodule(*w, QStringLiteral("Memo"))->closequeryanswer = -1;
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
        for (int node = 2; node <= 12; ++node)
            QVERIFY(clickitem(w->tree, w->handle(QStringLiteral("M%1").arg(node))));
        w->explorer->of_forceclose();
        QCOMPARE(w->explorer->ke_closeallmodules(), 1);
        const auto& closed = w->explorer->of_getclosed();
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
        w->explorer->of_setmodules(t.ds);
        w->explorer->of_populatemodules();
        QCOMPARE(w->explorer->of_reopenclosedmodule(), -1);
        QVERIFY(w->explorer->of_getclosed().empty());
    }
};

ZEMEXP_TEST_MAIN(test_session)
#include "test_session.moc"

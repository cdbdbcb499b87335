// A model-based random walk through the whole shell: seeded user actions on the real widgets, and
// after each one the invariants a user relies on, checked against a plain model of what must hold.
// Module code in the walk also asks the user: it runs a nested event loop in one of its events,
// during which the user goes on acting, the table is refreshed and the session is written.
//
// More seeds or actions: ZEMEXP_RANDOM_SEEDS=500 ZEMEXP_RANDOM_ACTIONS=5000 ./build/tests/test_random
// One seed:             ZEMEXP_RANDOM_SEED=1234 ./build/tests/test_random
// Seeds 501..1000:       ZEMEXP_RANDOM_FIRSTSEED=501 ZEMEXP_RANDOM_SEEDS=500 ./build/tests/test_random
// A million actions:     ZEMEXP_RANDOM_SEEDS=1000 ZEMEXP_RANDOM_ACTIONS=1000 ./build/tests/test_random
//                        (Qt's watchdog is set from the seeds and actions asked for; to use every core,
//                        run several such processes with ZEMEXP_RANDOM_FIRSTSEED=1, 1001, 2001, ...)
// Each action as it runs: ZEMEXP_RANDOM_TRACE=1 (to stderr)

#include "explorerfixture.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer_folders.h>

#include <QEventLoop>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Seeds that once failed stay here as fixed regression cases.
// Seeds that once failed: 392 (a restored state naming no item left a single-instance module serving another item;
// later, module code spinning the event loop from a drop-down entry freed the menu under Qt's handler);
// 111, 183 (a closing tab brought forward while its neighbour asked); 190, 238 (the strip and the
// module in charge parted ways after a tab closed under module code); 119, 471, 741 (a tab change
// queued while module code ran undid the user's later selections); 10264 over 3,000 actions (a
// module deleted while the strip closed another tab kept its edit marker); 1392 (a tab click while
// close-all had the strip's questions off, during a module's nested loop, changed tabs unasked);
// 31569 (a tab click showed another module of the same class and label, which took the item's mark);
// 41578 (a single-instance module deleting itself while activated for another of its rows).
struct regressionseed {
    quint32 seed;
    int actions = 0; // 0: as many as the other seeds
};
const std::vector<regressionseed> regressionseeds = {{392},  {111},  {183},  {190},         {238},
                                                     {119},  {471},  {741},  {10264, 3000}, {1392},
                                                     {2164}, {4132}, {7202}, {31569},       {41578}};

void filltable(moduletable& t)
{
    const QString folders = QStringLiteral("u_explorer_folders");
    t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
    t.add(0, 2, QStringLiteral("Sales"), folders, 2.0, {}, QStringLiteral("FOLDER"));
    t.add(2, 3, QStringLiteral("Orders"), QStringLiteral("u_rec"), 1.0);
    t.add(2, 4, QStringLiteral("Invoices"), QStringLiteral("u_rec"), 2.0);
    t.add(2, 5, QStringLiteral("Archive"), folders, 3.0);
    t.add(5, 6, QStringLiteral("Old orders"), QStringLiteral("u_rec"), 1.0);
    t.add(0, 7, QStringLiteral("Settings"), QStringLiteral("u_rec_static"), 3.0);
    t.add(0, 8, QStringLiteral("Preferences"), QStringLiteral("u_rec_static"), 4.0);
    t.add(0, 9, QStringLiteral("Inventory"), QStringLiteral("u_not_installed"), 5.0);
    t.add(0, 10, QStringLiteral("Reports"), QStringLiteral("u_rec"), 6.0);
    t.add(10, 11, QStringLiteral("Orders"), QStringLiteral("u_rec"), 1.0); // same label and class as node 3
    t.add(10, 12, QStringLiteral("Yearly"), QStringLiteral("u_rec"), 2.0);
    for (int i = 0; i < 14; ++i)
        t.add(0, 20 + i, QStringLiteral("Extra %1").arg(i), QStringLiteral("u_rec"), 10.0 + i);
}

// What is remembered of a module across one action.
struct moduleview {
    QPointer<u_explorer> module;
    bool canclose = true;
    int answer = 1;
    int asked = 0;
    int serial = 0; // the test's record of close questions outlives the module
    bool recording = false;
};

// The modules before an action, and the number of that action: an answer the walk changed after it
// (inside a nested loop of the action) is not held against the shell.
struct modulesbefore {
    std::vector<moduleview> modules;
    int sequence = 0;
    int loops = 0; // nested loops run before
};

// Module code that throws is reported once per throw; the walk counts the reports instead of
// printing thousands of them.
int& thrownreports()
{
    static int n = 0;
    return n;
}
// A restore the walk runs while module code may change the window on the way can be partly
// applied; the warning that says so is counted instead of failing the test.
bool& countpartlyapplied()
{
    static bool on = false;
    return on;
}
int& partlyappliedreports()
{
    static int n = 0;
    return n;
}
QtMessageHandler walkprevious = nullptr;
void walkhandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg && message.contains(QLatin1String("threw from")) &&
        message.endsWith(QLatin1String(": walk"))) {
        ++thrownreports();
        return;
    }
    if (type == QtWarningMsg && countpartlyapplied() && message.contains(QLatin1String("partly applied"))) {
        ++partlyappliedreports();
        return;
    }
    if (walkprevious)
        walkprevious(type, context, message);
}

// The module events a nested loop is run in.
const char* const loopevents[] = {"initialize", "activate", "selectionchanging", "closequery",
                                  "canclose",   "postopen", "savestate",         "restorestate"};

// The nested loops of the whole run, for the closing note.
struct loopcount {
    std::map<QString, int> ran; // by event
    int capped = 0;             // not run: that many loops were running already
    int deepest = 0;
    int predicted = 0; // tree selections made during a loop whose outcome was checked afterwards
};
loopcount& loopcounts()
{
    static loopcount c;
    return c;
}

// Runs the walk's actions the way the event loop runs a user's input: inside the delivery of an
// event. An object whose deleteLater() is called there goes once control is back in the loop that
// delivered the event, never inside a nested loop that module code runs meanwhile; code at the top
// of a test function, outside every event, would lose such objects (a popup menu whose entry is
// being chosen, say) to the first nested loop.
class inputevent : public QObject {
public:
    template <class F>
    void deliver(F&& work)
    {
        std::function<void()> run = std::forward<F>(work);
        const QScopedValueRollback current(m_work, &run);
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(this, &e);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User || !m_work)
            return QObject::event(e);
        (*m_work)();
        return true;
    }

private:
    std::function<void()>* m_work = nullptr;
};

class walker {
public:
    explicit walker(quint32 seed) : m_rng(seed), m_seed(seed)
    {
        oncreated() = [this](recordingmodule& m) { armcreated(m); };
        w.registerall();
        filltable(m_table);
        w.populate(m_table);
        w.tree->expandAll();
    }
    ~walker()
    {
        m_quiet = true; // the window goes with the walk: no module code of it runs a loop any more
        oncreated() = nullptr;
    }
    walker(const walker&) = delete;
    walker& operator=(const walker&) = delete;

    bool run(int actions)
    {
        for (int i = 0; i < actions; ++i) {
            const modulesbefore before = snapshot();
            const int thrown = thrownreports();
            m_waiting = {};
            m_goneduring = m_selfclosed.size();
            bool clicked = false;
            m_input.deliver([&] { clicked = act(false); });
            if (!failure.isEmpty())
                return false; // found inside a nested loop
            const std::optional<double> expected = predictedselection();
            // As the event loop would before the user acts again: queued calls (selections asked
            // for from inside an event, and whatever waited for module code to return).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            // A history step that waited for a module (asked for in a loop of the action, or of
            // what waited for it) fills the forward list again once it runs. A module that went
            // away by itself during the click may have been the one its selection brought to the
            // front: the selection did not complete and books nothing.
            const bool ordinary = clicked && m_waiting.steps == 0 && m_selfclosed.size() == m_goneduring;
            if (!failure.isEmpty() || !checkwaited(expected) || !check(before, ordinary))
                return false;
            // Then deferred deletions, so that a use of a freed module is caught in the walk, and
            // closed modules do not pile up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A module deleted later takes its tab with it, and the shell follows the strip, which
            // can run module code and its loops; what waited for them runs before the next action,
            // as the event loop would run it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            if (thrownreports() - thrown != std::exchange(m_throws, 0))
                return fail(QStringLiteral("an exception was not reported exactly once"));
        }
        return true;
    }

    QString failure;

private:
    // Loops inside loops inside loops end here: an event that would start one more runs none.
    static constexpr int maxdepth = 3;

    // What the requests made while the explorer was busy (during one action and the loops inside
    // it) lead the walk to expect once they have run.
    struct waitingrequests {
        int steps = 0;      // Back or Forward among them
        int selections = 0; // tree selections among them; each may open a module
        bool refresh = false;
        // The node the last request selects, while it is a tree selection that nothing waiting
        // before it can undo: a refresh asked for earlier rebuilds the tree under its handle.
        std::optional<double> last;
    };
    // Where the shell stands, for a request that must wait and so move nothing at once.
    struct place {
        int selected = 0;
        const QObject* current = nullptr;
        const QWidget* front = nullptr;
        std::vector<int> back;
        std::vector<int> forward;
        friend bool operator==(const place&, const place&) = default;
    };

    int pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }
    void note(const QString& what)
    {
        m_log.push_back(QString(qsizetype{2} * m_depth, QLatin1Char(' ')) + what);
        if (tracing())
            std::fprintf(stderr, "%s\n", qPrintable(m_log.back()));
    }
    static bool tracing()
    {
        static const bool on = qEnvironmentVariableIntValue("ZEMEXP_RANDOM_TRACE") == 1;
        return on;
    }

    modulesbefore snapshot() const
    {
        modulesbefore v;
        v.sequence = m_sequence;
        v.loops = looptotal();
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            if (!n_explorer::of_islive(s->object))
                continue;
            moduleview m;
            m.module = s->object;
            if (auto* r = qobject_cast<recordingmodule*>(s->object.data())) {
                m.recording = true;
                m.canclose = r->canclose;
                m.answer = r->closequeryanswer;
                m.serial = r->serial;
                m.asked = closequestions()[r->serial];
            }
            v.modules.push_back(m);
        }
        return v;
    }

    place where() const
    {
        const n_explorer_navigator* nav = w.explorer->of_getnavigator();
        // A closed module is no longer in charge, whether or not its deferred deletion has run yet
        // (a loop of an outer event runs it; that is not a request taking effect).
        const u_explorer* current = w.explorer->of_getcurrentmodule();
        return {w.tree->of_selecteditem(), n_explorer::of_islive(current) ? current : nullptr, w.sheets->currentWidget(),
                nav->of_getbacklist(), nav->of_getforwardlist()};
    }

    recordingmodule* currentrecording() const
    {
        recordingmodule* m = w.current();
        return n_explorer::of_islive(m) ? m : nullptr;
    }

    int randomitem()
    {
        const int first = w.tree->of_firsthandle();
        return first + pick(w.tree->of_count());
    }

    // The user asks for something that waits while the explorer is busy: nothing may move at once
    // (checked after the action, inside a loop), and the walk books what it expects afterwards.
    void request(int selects = 0, bool step = false)
    {
        if (!w.explorer->of_isbusy())
            return;
        if (!m_waitplace)
            m_waitplace = where();
        waits(selects, step);
    }
    void waits(int selects, bool step)
    {
        if (!w.explorer->of_isbusy())
            return;
        m_waiting.steps += step ? 1 : 0;
        m_waiting.selections += selects > 0 ? 1 : 0;
        m_waiting.last.reset();
        if (selects > 0 && !m_waiting.refresh)
            m_waiting.last = w.explorer->of_getnodeofitem(selects);
    }

    bool act(bool inloop)
    {
        ++m_sequence;
        const int kind = pick(27);
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (!w.tree->isVisible())
                return act(inloop);
            return clickanitem(randomitem());
        case 4: {
            if (!w.tree->isVisible())
                return act(inloop);
            static const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown};
            const Qt::Key k = keys[pick(5)];
            note(QStringLiteral("key %1 in tree").arg(QKeySequence(k).toString()));
            const int before = w.tree->of_selecteditem();
            request();
            keyontree(w.tree, k);
            return w.tree->of_selecteditem() != before;
        }
        case 5:
            if (w.sheets->of_gettabcount() > 0) {
                const int tab = 1 + pick(w.sheets->of_gettabcount());
                if (chance(30)) { // tab order and slot order part ways
                    const int to = 1 + pick(w.sheets->of_gettabcount());
                    note(QStringLiteral("drag tab %1 to %2").arg(tab).arg(to));
                    request();                        // the press asks for the tab (a closing tab is refused)
                    (void)dragtab(w.sheets, tab, to); // a failure is recorded; the check reports it
                    return false;
                }
                clickatab(tab);
            }
            return false;
        case 6:
            if (w.sheets->of_gettabcount() > 0)
                closeatab(1 + pick(w.sheets->of_gettabcount()));
            return false;
        case 7:
        case 8: historystep(kind == 7); return false;
        case 9: historymenu(); return false;
        case 10:
            note(QStringLiteral("Up"));
            request();
            (void)clickbutton(w.toolbar, n_explorer::up_button);
            return false;
        case 11:
            note(QStringLiteral("Folders"));
            (void)clickbutton(w.toolbar, n_explorer::folder_button);
            // As the event loop lays the window out before the user can click into the tree.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return false;
        case 12: closebutton(); return false;
        case 13: closeallmenu(); return false;
        case 14: glyph(); return false;
        case 15:
        case 16: folderaction(kind == 15); return false;
        case 17:
            if (recordingmodule* m = currentrecording()) {
                const int mode = w.explorer->of_getslot(w.explorer->of_getobjectindex(m))->mode;
                note(mode == cmode::normal ? QStringLiteral("module enters edit mode")
                                           : QStringLiteral("module leaves edit mode"));
                w.explorer->of_setmode(m, mode == cmode::normal ? (chance(50) ? cmode::edit : cmode::iserror)
                                                                : cmode::normal);
            }
            return false;
        case 18:
            if (recordingmodule* m = currentrecording()) {
                m->selectionchanginganswer = m->selectionchanginganswer == -1 ? 1 : -1;
                note(QStringLiteral("module vetoes leaving: %1").arg(m->selectionchanginganswer == -1));
            }
            return false;
        case 19:
            if (recordingmodule* m = currentrecording()) {
                m->closequeryanswer = m->closequeryanswer == -1 ? 1 : -1;
                m_toggled[m->serial] = ++m_sequence;
                note(QStringLiteral("module refuses to close: %1").arg(m->closequeryanswer == -1));
            }
            return false;
        case 20:
            if (recordingmodule* m = currentrecording()) {
                m->canclose = !m->canclose;
                m_toggled[m->serial] = ++m_sequence;
                note(QStringLiteral("module can simply close: %1").arg(m->canclose));
            }
            return false;
        case 21:
            if (recordingmodule* m = randomrecording())
                arm(m);
            return false;
        case 22: changetable(); return false;
        case 23:
            // Not from inside module code: the window would go while its module still runs.
            if (!inloop && chance(15))
                return restart();
            return false;
        case 24: armloop(inloop); return false;
        case 25: addpoint(); return false;
        default: {
            static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Left, Qt::AltModifier},
                                                                             {Qt::Key_Right, Qt::AltModifier},
                                                                             {Qt::Key_Tab, Qt::ControlModifier},
                                                                             {Qt::Key_W, Qt::ControlModifier},
                                                                             {Qt::Key_T,
                                                                              Qt::ControlModifier | Qt::ShiftModifier}};
            const int k = pick(5);
            shortcut(keys[k].first, keys[k].second);
            return false;
        }
        }
    }

    // The user's actions, each on the real widgets; a driver that cannot act records the failure
    // and the check after the action reports it.
    bool clickanitem(int h)
    {
        note(QStringLiteral("click item %1 '%2'").arg(h).arg(w.label(h)));
        const int before = w.tree->of_selecteditem();
        w.tree->scrollTo(w.tree->of_index(h));
        if (h != before && w.tree->viewport()->rect().contains(w.tree->visualRect(w.tree->of_index(h)).center()))
            request(h);
        if (!clickitem(w.tree, h))
            return false;
        return w.tree->of_selecteditem() != before;
    }
    void clickatab(int tab)
    {
        note(QStringLiteral("click tab %1").arg(tab));
        request();
        (void)clicktab(w.sheets, tab);
    }
    void closeatab(int tab)
    {
        note(QStringLiteral("close button of tab %1").arg(tab));
        (void)clicktabclosebutton(w.sheets, tab); // closes at once, busy or not
    }
    void historystep(bool back)
    {
        const QString id = back ? n_explorer::back_button : n_explorer::forward_button;
        if (!w.toolbar->of_isbuttonenabled(id))
            return;
        note(back ? QStringLiteral("Back") : QStringLiteral("Forward"));
        request(0, true);
        (void)clickbutton(w.toolbar, id);
    }
    void historymenu()
    {
        const QString id = chance(50) ? n_explorer::back_button : n_explorer::forward_button;
        if (!w.toolbar->of_isbuttonenabled(id))
            return;
        if (!pressarrow(w.toolbar, id))
            return;
        QMenu* menu = openmenu(); // none while the explorer is busy: the drop-down is refused
        if (!menu)
            return;
        const int n = static_cast<int>(menu->actions().size());
        if (chance(20)) {
            note(QStringLiteral("history menu %1 dismissed").arg(id));
            menu->close();
        } else {
            const int entry = pick(n);
            note(QStringLiteral("history menu %1 entry %2").arg(id).arg(entry + 1));
            choose(menu, entry);
        }
    }
    void choose(QMenu* menu, int entry) { (void)choosemenuentry(menu, entry); }
    // The module in front books a place inside itself; inside module code it waits like a request.
    // A point's state, when the user returns there, must reach a module of the node that added it.
    void addpoint()
    {
        recordingmodule* m = currentrecording();
        if (!m)
            return;
        note(QStringLiteral("module %1 adds a point").arg(m->serial));
        // The node of the item the module stands on: a single-instance module keeps the node id it
        // was opened for while it shows other nodes' items.
        const auto nodeof = [this](const recordingmodule* r) {
            const str_module* s = w.explorer->of_getslot(w.explorer->of_getobjectindex(r));
            return s ? w.explorer->of_getnodeofitem(s->itemhandle).value_or(0) : 0.0;
        };
        m->of_sethistoryhandler([this, m, nodeof](const QVariantMap& state) {
            const double at = nodeof(m);
            if (state.contains(QStringLiteral("node")) && state.value(QStringLiteral("node")).toDouble() != at)
                m_broken = QStringLiteral("a point of node %1 was handed to a module on node %2")
                               .arg(state.value(QStringLiteral("node")).toDouble())
                               .arg(at);
        });
        request();
        (void)m->of_addhistorypoint({{QStringLiteral("node"), nodeof(m)}}, QString::number(m_sequence));
    }
    void closebutton()
    {
        if (!w.toolbar->of_isbuttonenabled(n_explorer::close_button))
            return;
        note(QStringLiteral("Close Module"));
        (void)clickbutton(w.toolbar, n_explorer::close_button);
    }
    void closeallmenu()
    {
        note(QStringLiteral("Close All Modules"));
        w.toolbar->of_buttonenable(n_explorer::close_button, true); // the arrow of a disabled button is dead
        if (!pressarrow(w.toolbar, n_explorer::close_button))
            return;
        if (QMenu* menu = openmenu())
            choose(menu, 0);
        w.toolbar->of_buttonenable(n_explorer::close_button, w.explorer->ke_canclosemodule());
    }
    void glyph()
    {
        if (!w.title->of_isglyphshown())
            return;
        note(QStringLiteral("title glyph"));
        QTest::mouseClick(w.title->of_glyph(), Qt::LeftButton);
    }
    void folderaction(bool backspace)
    {
        // Guarded: a closed module waiting for deletion goes during processEvents.
        QPointer<u_explorer_folders> f = qobject_cast<u_explorer_folders*>(w.explorer->of_getcurrentmodule());
        if (!f || !n_explorer::of_islive(f))
            return;
        if (backspace || f->lv_1->totalitems() == 0) {
            note(QStringLiteral("Backspace in folder"));
            request();
            QTest::keyClick(f->lv_1, Qt::Key_Backspace);
            return;
        }
        QCoreApplication::processEvents();
        if (!f)
            return;
        const int i = pick(f->lv_1->totalitems());
        note(QStringLiteral("double-click icon %1").arg(i + 1));
        request();
        doubleclick(f->lv_1->viewport(), f->lv_1->visualRect(f->lv_1->model()->index(i, 0)).center());
    }
    void shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        note(QStringLiteral("shortcut %1").arg(QKeySequence(key | modifiers).toString()));
        request(0, key == Qt::Key_Left || key == Qt::Key_Right); // every window command waits
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
        QTest::keyClick(target, key, modifiers);
    }

    recordingmodule* randomrecording(const QObject* except = nullptr)
    {
        std::vector<recordingmodule*> live;
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            if (auto* r = qobject_cast<recordingmodule*>(s->object.data()); r && r != except && n_explorer::of_islive(r))
                live.push_back(r);
        }
        return live.empty() ? nullptr : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
    }

    // The administrator changes the table: a row is added, removed, relabelled or moved, and the
    // window refreshes (once the explorer is idle, when a module is busy).
    void changetable()
    {
        n_svc_ds& ds = m_table.ds;
        const int row = 1 + pick(ds.rowcount());
        const double parent = chance(30)
                                  ? 0.0
                                  : ds.getitemnumber(1 + pick(ds.rowcount()), QStringLiteral("node")).value_or(0.0);
        switch (pick(4)) {
        case 0:
            if (ds.rowcount() > 6) {
                note(QStringLiteral("table: row '%1' removed").arg(ds.getitemstring(row, QStringLiteral("displaytext"))));
                ds.deleterow(row);
                break;
            }
            [[fallthrough]];
        case 1:
            note(QStringLiteral("table: row %1 added").arg(m_nextnode));
            m_table.add(static_cast<int>(parent), m_nextnode, QStringLiteral("New %1").arg(m_nextnode),
                        chance(20) ? QStringLiteral("u_explorer_folders") : QStringLiteral("u_rec"), double(m_nextnode));
            ++m_nextnode;
            break;
        case 2:
            note(QStringLiteral("table: row '%1' relabelled").arg(ds.getitemstring(row, QStringLiteral("displaytext"))));
            ds.setitem(row, QStringLiteral("displaytext"),
                       ds.getitemstring(row, QStringLiteral("displaytext")) + QLatin1Char('\''));
            break;
        default:
            note(QStringLiteral("table: row '%1' moved under %2")
                     .arg(ds.getitemstring(row, QStringLiteral("displaytext")))
                     .arg(parent));
            ds.setitem(row, QStringLiteral("parentnode"), parent);
            break;
        }
        if (w.explorer->of_isbusy())
            m_waiting.refresh = true;
        w.explorer->of_setmodules(ds);
        w.explorer->of_refreshmodules();
    }

    // The host writes the session, as its timer does while a dialog is open. What it wrote reads
    // back, and lists the open modules in tab order, unless module code on the way changed them.
    void sessionwrite()
    {
        note(QStringLiteral("session written"));
        const auto tabs = [this] {
            std::vector<const QObject*> out;
            for (int i = 1; i <= w.sheets->of_gettabcount(); ++i)
                out.push_back(w.sheets->of_getobject(i));
            return out;
        };
        const std::vector<const QObject*> before = tabs();
        const QVariantMap saved = w.explorer->of_savestate();
        QString problem;
        const std::optional<explorerstate> state = explorerstate::of_fromvariant(saved, &problem);
        if (!state || !problem.isEmpty()) {
            m_broken = QStringLiteral("a written session does not read back: %1").arg(problem);
            return;
        }
        if (tabs() != before)
            return;
        QStringList want;
        QStringList got;
        for (const QObject* m : before) {
            if (const str_module* s = w.explorer->of_getslot(w.explorer->of_getobjectindex(m)))
                want << s->classname;
        }
        for (const explorerstate::module& m : state->modules)
            got << m.classname;
        if (got != want)
            m_broken = QStringLiteral("the written session lists the modules %1, the tabs hold %2")
                           .arg(got.join(QLatin1Char(',')), want.join(QLatin1Char(',')));
    }

    // The module misbehaves once in one of its events, as host code might.
    void arm(recordingmodule* m)
    {
        static const char* events[] = {"activate", "selectionchanging", "closequery",
                                       "canclose", "overridetitle",     "getstatustext"};
        static const char* hows[] = {"throws", "deletes itself", "deletes itself later", "closes itself",
                                     "selects an item"};
        const char* event = events[pick(6)];
        const int how = pick(5);
        const int target = randomitem();
        note(QStringLiteral("module %1 in its next %2 %3").arg(m->serial).arg(QLatin1String(event), QLatin1String(hows[how])));
        m->misbehaveat = QLatin1String(event);
        QPointer<recordingmodule> self = m;
        m->misbehaviour = [this, self, how, target] {
            if (!self)
                return;
            switch (how) {
            case 0: ++m_throws; throw std::runtime_error("walk");
            case 1:
                m_selfclosed.insert(self->serial);
                delete self.data();
                break;
            case 2:
                m_selfclosed.insert(self->serial);
                self->deleteLater();
                break;
            case 3:
                m_selfclosed.insert(self->serial); // it asked for its own close question
                w.explorer->of_closemodule(self);
                break;
            default:
                if (target != w.tree->of_selecteditem())
                    waits(target, false); // module code is running: the selection waits
                w.tree->selectitem(target);
                break;
            }
        };
    }

    // Module code runs a nested event loop in one of its events (it asks the user, or shows
    // progress): armed on a module, or on the next one created, and then raised by a user action.
    void armloop(bool inloop)
    {
        const QString event = QLatin1String(loopevents[pick(8)]);
        if (event == QLatin1String("initialize") || event == QLatin1String("postopen")) {
            note(QStringLiteral("the next module created runs a loop in its %1").arg(event));
            m_nextcreated = event;
            opennewmodule();
            return;
        }
        if (event == QLatin1String("restorestate") && (inloop || chance(50))) {
            // A module gets its state back when it is opened again: each one created from now on
            // runs the loop, until one has.
            note(QStringLiteral("modules created run a loop in their restorestate"));
            m_nextcreated = event;
            if (!w.explorer->of_getclosed().empty())
                shortcut(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
            return;
        }
        const bool infront = event == QLatin1String("selectionchanging") || event == QLatin1String("closequery");
        recordingmodule* m = infront ? currentrecording()
                                     : randomrecording(event == QLatin1String("activate") ? w.current() : nullptr);
        if (!m)
            return;
        note(QStringLiteral("module %1 runs a loop in its next %2").arg(m->serial).arg(event));
        armloopon(*m, event);
        raise(event, m);
    }

    void armloopon(recordingmodule& m, const QString& event)
    {
        m.misbehaveat = event;
        m.misbehaviour = [this, self = QPointer<recordingmodule>(&m), event] { nestedloop(event, self); };
    }

    void armcreated(recordingmodule& m)
    {
        m.savedstate = {{QStringLiteral("walk"), m.serial}}; // so that it is given a state back
        if (m_nextcreated.isEmpty())
            return;
        armloopon(m, m_nextcreated);
        if (m_nextcreated != QLatin1String("restorestate"))
            m_nextcreated.clear();
    }

    // A user action (a host's, for the session) that raises `event` on `m`.
    void raise(const QString& event, recordingmodule* m)
    {
        const int tab = w.sheets->of_getindex(m);
        const bool current = m == w.current();
        if (event == QLatin1String("activate")) {
            const int item = w.explorer->of_getslot(w.explorer->of_getobjectindex(m))->itemhandle;
            if (item > 0 && w.tree->isVisible() && chance(50))
                clickanitem(item);
            else if (tab > 0)
                clickatab(tab);
        } else if (event == QLatin1String("selectionchanging")) {
            if (chance(70) && w.tree->isVisible())
                clickanitem(randomitem());
            else if (w.sheets->of_gettabcount() > 1)
                clickatab(1 + pick(w.sheets->of_gettabcount()));
        } else if (event == QLatin1String("closequery")) {
            switch (pick(4)) {
            case 0: closebutton(); break;
            case 1: shortcut(Qt::Key_W, Qt::ControlModifier); break;
            case 2: glyph(); break;
            default:
                if (tab > 0)
                    closeatab(tab);
                break;
            }
        } else if (event == QLatin1String("canclose")) {
            if (!current && tab > 0 && chance(50))
                closeatab(tab);
            else
                closeallmenu();
        } else if (event == QLatin1String("savestate")) {
            if (tab > 0 && chance(40))
                closeatab(tab);
            else
                sessionwrite();
        } else if (event == QLatin1String("restorestate") && !w.explorer->of_isbusy()) {
            restoreinplace();
        }
    }

    // Clicks an item that opens a recording module that is not open yet, when there is one.
    void opennewmodule()
    {
        if (!w.tree->isVisible())
            return;
        bool staticopen = false;
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            staticopen = staticopen || (n_explorer::of_islive(s->object) && s->object->staticclass);
        }
        std::vector<int> items;
        for (int h = w.tree->of_firsthandle(); h < w.tree->of_firsthandle() + w.tree->of_count(); ++h) {
            const QString cls = w.explorer->of_getclassofitem(h);
            const std::optional<double> node = w.explorer->of_getnodeofitem(h);
            if ((cls == QLatin1String("u_rec") && node && !w.explorer->of_getmoduleofnode(*node)) ||
                (cls == QLatin1String("u_rec_static") && !staticopen))
                items.push_back(h);
        }
        if (!items.empty())
            clickanitem(items[static_cast<size_t>(pick(static_cast<int>(items.size())))]);
    }

    // The host restores the state the window has now, onto the window itself.
    void restoreinplace()
    {
        note(QStringLiteral("the host restores the window's own state"));
        const explorerstate st = w.explorer->of_getstate();
        const QScopedValueRollback counting(countpartlyapplied(), true); // module code may change the window on the way
        (void)w.explorer->of_restorestate(st);
    }

    // The nested loop itself: a plain event loop, a progress dialog's processEvents between its
    // steps, or a real question. In it the user acts, the table is refreshed and the session is
    // written; the shell is checked after each of those and once more just before the loop ends.
    void nestedloop(const QString& event, const QPointer<recordingmodule>& self)
    {
        if (m_quiet || !failure.isEmpty())
            return;
        if (event == m_nextcreated)
            m_nextcreated.clear(); // a loop in a restored module's restorestate has run
        if (m_depth >= maxdepth) {
            ++loopcounts().capped;
            note(QStringLiteral("(no loop in %1 of module %2: %3 loops run already)")
                     .arg(event)
                     .arg(self ? self->serial : 0)
                     .arg(m_depth));
            return;
        }
        const QScopedValueRollback deeper(m_depth, m_depth + 1);
        ++loopcounts().ran[event];
        loopcounts().deepest = std::max(loopcounts().deepest, m_depth);
        static const char* kinds[] = {"an event loop", "a progress dialog", "a question"};
        const int how = pick(3);
        note(QStringLiteral("module %1 runs %2 in its %3").arg(self ? self->serial : 0).arg(QLatin1String(kinds[how]), event));
        if (!w.explorer->of_isbusy()) {
            fail(QStringLiteral("module code runs in its %1, but the explorer is not busy").arg(event));
            return;
        }
        const modulesbefore before = snapshot();
        spin(how, [this, how, &before] {
            loopbody(how == 1);
            if (failure.isEmpty())
                (void)checkinloop(before);
        });
        note(QStringLiteral("loop ends"));
    }

    // Runs `body` inside a loop of the kind `how`: 0 an event loop, 1 a progress dialog's steps
    // (the body calls processEvents itself), 2 a question box.
    void spin(int how, const std::function<void()>& body)
    {
        if (how == 1) {
            body();
            return;
        }
        if (how == 0) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                body();
                loop.quit();
            });
            loop.exec();
            return;
        }
        QMessageBox box(QMessageBox::Question, QStringLiteral("Module"), QStringLiteral("Save changes?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, w.window.get());
        QTimer::singleShot(0, &box, [&] {
            body();
            box.done(QMessageBox::Discard);
        });
        box.exec();
    }

    void loopbody(bool progress)
    {
        const int actions = 1 + pick(5);
        const int refreshat = pick(actions + 1);
        const int saveat = pick(actions + 1);
        for (int i = 0; i <= actions && failure.isEmpty(); ++i) {
            if (progress)
                QCoreApplication::processEvents();
            if (i == refreshat)
                changetable();
            if (i == saveat)
                sessionwrite();
            if (i < actions)
                loopaction();
        }
    }

    void loopaction()
    {
        const modulesbefore before = snapshot();
        m_waitplace.reset();
        act(true);
        if (!failure.isEmpty())
            return;
        if (m_waitplace && !(*m_waitplace == where()) && m_broken.isEmpty()) {
            const place now = where();
            m_broken = QStringLiteral("a request made while module code runs took effect at once "
                                      "(selected item %1 -> %2, current module %3, front tab %4, history %5)")
                           .arg(m_waitplace->selected)
                           .arg(now.selected)
                           .arg(m_waitplace->current == now.current ? QStringLiteral("kept") : QStringLiteral("changed"))
                           .arg(m_waitplace->front == now.front ? QStringLiteral("kept") : QStringLiteral("changed"))
                           .arg(m_waitplace->back == now.back && m_waitplace->forward == now.forward
                                    ? QStringLiteral("kept")
                                    : QStringLiteral("changed"));
        }
        m_waitplace.reset();
        (void)checkinloop(before);
    }

    // Save, destroy, restore: the state goes through its bytes, the window and its modules go
    // unasked (as in a crash), and the new window's own state must be the saved one, less the
    // modules whose node or class the table no longer has. Module code that runs a loop during the
    // save or the restore changes the window on the way; then only the invariants are checked.
    bool restart()
    {
        note(QStringLiteral("save, destroy, restore"));
        const int loopsbefore = looptotal();
        const explorerstate saved = w.explorer->of_getstate();
        const QByteArray bytes = saved.of_encode();
        const std::vector<openentry> expected = restorable(saved);
        for (const moduleview& m : snapshot().modules)
            m_selfclosed.insert(m.serial); // gone with the window, not closed by the shell
        {
            const QScopedValueRollback quiet(m_quiet, true);
            w.rebuild();
        }
        m_waiting = {}; // what waited in the old window went with it
        w.registerall();
        w.populate(m_table);
        // What differs is reported by the check after this action.
        const std::optional<explorerstate> state = explorerstate::of_decode(bytes);
        if (!state || !(*state == saved)) {
            m_broken = QStringLiteral("the saved state reads back differently");
            return false;
        }
        partlyappliedreports() = 0;
        int result = 0;
        {
            const QScopedValueRollback counting(countpartlyapplied(), true);
            result = w.explorer->of_restorestate(*state);
        }
        if (looptotal() == loopsbefore)
            m_broken = restoreddifference(saved, expected, result);
        return false;
    }

    using openentry = std::pair<int, QString>; // node, class
    static std::vector<openentry> entriesof(const explorerstate& st)
    {
        std::vector<openentry> out;
        for (const explorerstate::module& m : st.modules)
            out.emplace_back(m.node, m.classname);
        return out;
    }
    // The saved modules whose node and class the table still has.
    std::vector<openentry> restorable(const explorerstate& saved) const
    {
        std::vector<openentry> out;
        for (const openentry& e : entriesof(saved)) {
            const int item = w.explorer->of_getitemofnode(e.first);
            if (item > 0 && w.explorer->of_getclassofitem(item) == e.second)
                out.push_back(e);
        }
        return out;
    }
    // True when every recently closed entry still names its node's class (others are skipped, with
    // the warning of a partly applied state).
    bool closedrestorable(const explorerstate& saved) const
    {
        return std::all_of(saved.closed.begin(), saved.closed.end(), [&](const explorerstate::module& m) {
            const int item = w.explorer->of_getitemofnode(m.node);
            return item > 0 && w.explorer->of_getclassofitem(item) == m.classname;
        });
    }
    // How the restored window differs from the saved state; "" when it does not.
    QString restoreddifference(const explorerstate& saved, const std::vector<openentry>& expected, int result)
    {
        const bool whole = expected.size() == saved.modules.size();
        const bool complete = whole && closedrestorable(saved);
        const explorerstate now = w.explorer->of_getstate();
        if (partlyappliedreports() != (complete ? 0 : 1))
            return QStringLiteral("restoring warned %1 times that it was partly applied").arg(partlyappliedreports());
        if (result != (complete ? 1 : 0))
            return QStringLiteral("restoring answered %1").arg(result);
        // Two open modules of one class and one label (a row relabelled to another's label while
        // both were open) come back as one, since a module is found by its class and label, and
        // where it lands depends on which of the rows reached it last: only the invariants hold.
        std::set<std::pair<QString, QString>> identities;
        for (const explorerstate::module& m : saved.modules)
            identities.insert({m.classname, m.tabtext});
        if (identities.size() != saved.modules.size())
            return {};
        if (!expected.empty() && !sameopen(now, expected)) {
            const auto text = [](const std::vector<openentry>& v) {
                QStringList out;
                for (const openentry& e : v)
                    out << QStringLiteral("%1:%2").arg(e.first).arg(e.second);
                return out.join(QLatin1Char(','));
            };
            return QStringLiteral("restored modules %1, expected %2").arg(text(entriesof(now)), text(expected));
        }
        if (whole && !expected.empty() && now.selected != saved.selected)
            return QStringLiteral("restored selection %1, saved %2").arg(now.selected).arg(saved.selected);
        if (whole && (now.back != saved.back || now.forward != saved.forward))
            return QStringLiteral("restored history differs from the saved one");
        return QString();
    }

    static int looptotal()
    {
        int n = 0;
        for (const auto& [event, count] : loopcounts().ran)
            n += count;
        return n;
    }

    // The expected modules in tab order: a single-instance module may serve under another of its
    // nodes; one module opened before that could not close unasked may follow them.
    bool sameopen(const explorerstate& now, const std::vector<openentry>& expected) const
    {
        const size_t n = now.modules.size();
        if (n != expected.size() && n != expected.size() + 1)
            return false;
        for (size_t i = 0; i < n; ++i) {
            auto* m = qobject_cast<u_explorer*>(w.sheets->of_getobject(static_cast<int>(i) + 1));
            if (!m)
                return false;
            if (i == expected.size())
                return !m->ke_canclose();
            if (now.modules[i].classname != expected[i].second ||
                (now.modules[i].node != expected[i].first && !m->staticclass))
                return false;
        }
        return true;
    }

    // The node a tree selection that waited for module code must have brought to the front once
    // it ran: only when it was the last request, nothing armed can run module code that acts on
    // the way, no module refuses to be left, and the strip has room for what the waiting
    // selections open.
    std::optional<double> predictedselection() const
    {
        if (!m_waiting.last || !m_nextcreated.isEmpty())
            return std::nullopt;
        // A module that went away by itself during the action may have been the one the waiting
        // selection opened: the action can run the queued calls itself (a drag's own event loop).
        if (m_selfclosed.size() != m_goneduring)
            return std::nullopt;
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const auto* r = qobject_cast<const recordingmodule*>(w.explorer->of_getslot(n)->object.data());
            if (r && n_explorer::of_islive(r) && (r->misbehaviour || r->selectionchanginganswer == -1))
                return std::nullopt;
        }
        if (w.sheets->of_gettabcount() + m_waiting.selections >= w.sheets->maxtabs())
            return std::nullopt;
        return m_waiting.last;
    }

    bool checkwaited(const std::optional<double>& expected)
    {
        if (!expected || w.explorer->of_getitemofnode(*expected) == 0)
            return true; // nothing to expect, or its row left the table meanwhile
        ++loopcounts().predicted;
        const std::optional<double> now = w.explorer->of_getnodeofitem(w.tree->of_selecteditem());
        if (now != expected)
            return fail(QStringLiteral("a tree selection asked for while module code ran was not carried out "
                                       "afterwards: node %1 is selected, node %2 was asked for")
                            .arg(now.value_or(0))
                            .arg(*expected));
        return true;
    }

    bool fail(const QString& why)
    {
        if (!failure.isEmpty())
            return false; // the first failure is the one to read
        QStringList tail = m_log.mid(std::max<qsizetype>(0, m_log.size() - 60));
        failure = QStringLiteral("seed %1, after %2 actions: %3\nlast actions:\n  %4")
                      .arg(m_seed)
                      .arg(m_log.size())
                      .arg(why, tail.join(QStringLiteral("\n  ")));
        return false;
    }

    // Nothing may be closed behind the protocol's back: "" when nothing was.
    QString closedbehindtheprotocol(const modulesbefore& before) const
    {
        for (const moduleview& m : before.modules) {
            if (n_explorer::of_islive(m.module) || !m.recording || m_selfclosed.count(m.serial))
                continue;
            if (const auto it = m_toggled.find(m.serial); it != m_toggled.end() && it->second > before.sequence)
                continue; // its answers changed during the action
            const bool asked = closequestions()[m.serial] > m.asked;
            // A module that refused a close asked for inside a nested loop may still be closed
            // unasked by the close that was running when the loop began, when it can simply close.
            const bool closingmeanwhile = looptotal() != before.loops && m.canclose;
            if (asked && m.answer == -1 && !closingmeanwhile)
                return QStringLiteral("a module that refused to close was closed");
            if (!asked && !m.canclose)
                return QStringLiteral("a module that cannot simply close was closed unasked");
        }
        return QString();
    }

    // What holds even while module code runs, in the middle of whatever the shell was doing when
    // it called that code.
    bool checkalways(const modulesbefore& before, bool inloop)
    {
        if (!m_broken.isEmpty())
            return fail(m_broken);
        if (QTest::currentTestFailed())
            return fail(QStringLiteral("a widget driver failed"));
        if (const QString why = closedbehindtheprotocol(before); !why.isEmpty())
            return fail(why);
        const int tabs = w.sheets->of_gettabcount();
        if (tabs > w.sheets->maxtabs())
            return fail(QStringLiteral("%1 tabs").arg(tabs));
        // One slot for each tab, one tab for each live module; but a tab being closed stays in the
        // strip, marked closed, while the tree follows to its neighbour, and that may run module code.
        std::map<const QObject*, int> slotsof;
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            if (n_explorer::of_islive(s->object))
                ++slotsof[s->object.data()];
        }
        int closing = 0;
        for (int i = 1; i <= tabs; ++i) {
            const u_base_container* m = w.sheets->of_getobject(i);
            if (m && m->of_isclosed() && inloop) {
                ++closing;
                continue;
            }
            if (!m || m->of_isclosed() || slotsof[m] != 1)
                return fail(QStringLiteral("tab %1 holds a module without exactly one slot").arg(i));
        }
        if (static_cast<int>(slotsof.size()) != tabs - closing)
            return fail(QStringLiteral("%1 live modules in slots, %2 tabs").arg(slotsof.size()).arg(tabs));
        // History: within its limit, and every entry an item of the tree.
        const n_explorer_navigator* nav = w.explorer->of_getnavigator();
        if (nav->of_getbackcount() + nav->of_getforwardcount() > 10)
            return fail(QStringLiteral("history holds more than its limit"));
        for (const auto* list : {&nav->of_getbacklist(), &nav->of_getforwardlist()}) {
            for (const int h : *list) {
                treeviewitem item;
                if (h == 0 || w.tree->getitem(h, item) != 1)
                    return fail(QStringLiteral("history entry %1 names no item").arg(h));
            }
        }
        // A tab shows its module's mode, wherever it was dragged.
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            if (n_explorer::of_islive(s->object) &&
                w.sheets->of_istabmodified(w.sheets->of_getindex(s->object)) != (s->mode != cmode::normal))
                return fail(QStringLiteral("the tab of '%1' is marked %2, its mode says %3")
                                .arg(w.label(s->itemhandle))
                                .arg(w.sheets->of_istabmodified(w.sheets->of_getindex(s->object)))
                                .arg(s->mode != cmode::normal));
        }
        return true;
    }

    // Inside a nested loop the shell is in the middle of a call into module code: the tree may be on
    // an item whose module is not current yet (a selection half done), a tab may be half closed, the
    // current module may be one whose tab just closed, a step through the history is not booked yet (its navigation mark
    // is set, Back and Forward show the lists of before), an item's marker may not have moved with
    // its single-instance module yet, and a question box is open. So only `checkalways` holds, and
    // the explorer must know it is busy.
    bool checkinloop(const modulesbefore& before)
    {
        if (!checkalways(before, true))
            return false;
        if (!w.explorer->of_isbusy())
            return fail(QStringLiteral("inside module code the explorer is not busy"));
        return true;
    }

    bool check(const modulesbefore& before, bool ordinaryselection)
    {
        if (!checkalways(before, false))
            return false;
        if (w.explorer->of_isbusy())
            return fail(QStringLiteral("the explorer is still busy after the action"));
        if (const QString why = inconsistency(w); !why.isEmpty())
            return fail(why);
        // History.
        const n_explorer_navigator* nav = w.explorer->of_getnavigator();
        if (ordinaryselection && nav->of_getforwardcount() != 0)
            return fail(QStringLiteral("forward list not emptied by an ordinary selection"));
        if (w.toolbar->of_isbuttonenabled(n_explorer::back_button) != (nav->of_getbackcount() > 0) ||
            w.toolbar->of_isbuttonenabled(n_explorer::forward_button) != (nav->of_getforwardcount() > 0))
            return fail(QStringLiteral("Back/Forward enabled states do not match the lists"));
        if (!nav->of_getnav().isEmpty())
            return fail(QStringLiteral("a navigation mark outlived its step"));
        // Markers: exactly the items of open modules whose mode is not normal.
        std::map<int, bool> marked;
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            if (n_explorer::of_islive(s->object) && s->mode != cmode::normal)
                marked[s->itemhandle] = true;
        }
        for (int h = w.tree->of_firsthandle(); h < w.tree->of_firsthandle() + w.tree->of_count(); ++h) {
            treeviewitem item;
            w.tree->getitem(h, item);
            const bool want = marked.count(h) > 0;
            if (item.Label.contains(n_explorer::marker) != want || item.CutHighlighted != want)
                return fail(QStringLiteral("item '%1' marked %2, its module's mode says %3")
                                .arg(item.Label)
                                .arg(item.Label.contains(n_explorer::marker))
                                .arg(want));
        }
        const QString left = leftovers();
        if (!left.isEmpty())
            return fail(left);
        return true;
    }

    std::mt19937 m_rng;
    quint32 m_seed;
    QStringList m_log;
    int m_throws = 0;
    moduletable m_table;
    int m_nextnode = 100;
    std::size_t m_goneduring = 0;     // m_selfclosed's size before the action
    std::set<int> m_selfclosed;       // modules that deleted or closed themselves: the shell did not
    QString m_broken;                 // what an action found wrong, for the check after it
    int m_sequence = 0;               // counts actions, nested ones too
    std::map<int, int> m_toggled;     // module serial -> the action that last changed its close answers
    int m_depth = 0;                  // nested loops running
    bool m_quiet = false;             // no loops while the window is being destroyed
    QString m_nextcreated;            // the event the next module created runs a loop in
    waitingrequests m_waiting;        // requests of the current action that wait for module code
    std::optional<place> m_waitplace; // where the shell stood before a waiting request
    inputevent m_input;

public:
    explorerwindow w;
};

int envint(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// Qt's watchdog ends a test function after QTEST_FUNCTION_TIMEOUT (300 s unless set), and the walk is
// one function over every seed: its limit follows the seeds and actions asked for, with ample time
// per action (a hang still ends, a long walk is not cut short). A larger limit set outside stays.
void setwatchdog()
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 peraction = 200; // milliseconds; a sanitizer build runs about 25 times slower
#else
    constexpr qint64 peraction = 10;
#endif
    const qint64 seeds = envint("ZEMEXP_RANDOM_SEED", -1) >= 0
                             ? 1
                             : static_cast<qint64>(regressionseeds.size()) + envint("ZEMEXP_RANDOM_SEEDS", 100) + 1;
    const qint64 needed = std::min<qint64>(INT_MAX, 300000 + seeds * std::max(0, envint("ZEMEXP_RANDOM_ACTIONS", 1000)) *
                                                                 peraction);
    if (needed > envint("QTEST_FUNCTION_TIMEOUT", 0))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(needed));
}

} // namespace

class test_random : public QObject {
    Q_OBJECT
public:
    // Before QTest starts its watchdog, which reads the limit once.
    test_random() { setwatchdog(); }

private Q_SLOTS:
    void initTestCase() { walkprevious = qInstallMessageHandler(walkhandler); }
    void cleanupTestCase()
    {
        QStringList ran;
        for (const char* event : loopevents)
            ran << QStringLiteral("%1 %2").arg(QLatin1String(event)).arg(loopcounts().ran[QLatin1String(event)]);
        qInfo("nested loops run by module code, by event: %s; %d not run at the depth limit, %d deep at most; "
              "%d tree selections made during a loop checked once it had ended",
              qPrintable(ran.join(QStringLiteral(", "))), loopcounts().capped, loopcounts().deepest,
              loopcounts().predicted);
    }
    void init()
    {
        testinit();
        prompts().requests.clear();
    }
    void cleanup() { cleanupwindows(); }

    void walk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("seedactions"); // 0: ZEMEXP_RANDOM_ACTIONS
        if (const int one = envint("ZEMEXP_RANDOM_SEED", -1); one >= 0) {
            QTest::newRow("chosen seed") << quint32(one) << 0;
            return;
        }
        for (const regressionseed& s : regressionseeds)
            QTest::newRow(qPrintable(QStringLiteral("regression %1").arg(s.seed))) << s.seed << s.actions;
        const int fixed = envint("ZEMEXP_RANDOM_SEEDS", 100);
        const int first = envint("ZEMEXP_RANDOM_FIRSTSEED", 1); // to split a long run over processes
        for (int i = first; i < first + fixed; ++i)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(i))) << quint32(i) << 0;
        const quint32 fresh = QRandomGenerator::global()->generate();
        qInfo("fresh seed this run: %u (rerun with ZEMEXP_RANDOM_SEED=%u)", fresh, fresh);
        QTest::newRow(qPrintable(QStringLiteral("fresh seed %1").arg(fresh))) << fresh << 0;
    }
    void walk()
    {
        QFETCH(quint32, seed);
        QFETCH(int, seedactions);
        walker walk(seed);
        const int actions = seedactions > 0 ? seedactions : envint("ZEMEXP_RANDOM_ACTIONS", 1000);
        const bool passed = walk.run(actions);
        if (!passed) // the whole trail: the test's own message is cut short
            std::fprintf(stderr, "%s\n", qPrintable(walk.failure));
        QVERIFY2(passed, qPrintable(walk.failure));
    }
};

ZEMEXP_TEST_MAIN(test_random)
#include "test_random.moc"

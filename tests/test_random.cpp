// A model-based random walk through the whole shell: seeded user actions on the real widgets, and
// after each one the invariants a user relies on, checked against a plain model of what must hold.
//
// More seeds or actions: ZEMEXP_RANDOM_SEEDS=500 ZEMEXP_RANDOM_ACTIONS=5000 ./build/tests/test_random
// One seed:             ZEMEXP_RANDOM_SEED=1234 ./build/tests/test_random
// Seeds 501..1000:       ZEMEXP_RANDOM_FIRSTSEED=501 ZEMEXP_RANDOM_SEEDS=500 ./build/tests/test_random

#include "explorerfixture.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer_folders.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>

#include <map>
#include <random>
#include <set>
#include <stdexcept>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Seeds that once failed stay here as fixed regression cases.
// Seeds that once failed: 392 (a restored state naming no item left a single-instance module serving another item).
const std::vector<quint32> regressionseeds = {392};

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

// Module code that throws is reported once per throw; the walk counts the reports instead of
// printing thousands of them.
int& thrownreports()
{
    static int n = 0;
    return n;
}
QtMessageHandler walkprevious = nullptr;
void walkhandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg && message.contains(QLatin1String("threw from")) && message.endsWith(QLatin1String(": walk"))) {
        ++thrownreports();
        return;
    }
    if (walkprevious)
        walkprevious(type, context, message);
}

class walker {
public:
    explicit walker(quint32 seed) : m_rng(seed), m_seed(seed)
    {
        w.registerall();
        filltable(m_table);
        w.populate(m_table);
        w.tree->expandAll();
    }

    bool run(int actions)
    {
        for (int i = 0; i < actions; ++i) {
            const auto before = snapshot();
            const int thrown = thrownreports();
            const bool clicked = act();
            // As the event loop would before the user acts again: queued calls (selections asked
            // for from inside an event).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            if (!check(before, clicked))
                return false;
            // Then deferred deletions, so that a use of a freed module is caught in the walk, and
            // closed modules do not pile up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (thrownreports() - thrown != std::exchange(m_throws, 0))
                return fail(QStringLiteral("an exception was not reported exactly once"));
        }
        return true;
    }

    QString failure;

private:
    int pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }
    void note(const QString& what) { m_log.push_back(what); }

    std::vector<moduleview> snapshot() const
    {
        std::vector<moduleview> v;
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
            v.push_back(m);
        }
        return v;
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

    bool act()
    {
        const int kind = pick(25);
        const bool treevisible = w.tree->isVisible();
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3: {
            if (!treevisible)
                return act();
            const int h = randomitem();
            note(QStringLiteral("click item %1 '%2'").arg(h).arg(w.label(h)));
            const int before = w.tree->of_selecteditem();
            if (!clickitem(w.tree, h))
                return false; // recorded; the check reports it
            return w.tree->of_selecteditem() != before;
        }
        case 4: {
            if (!treevisible)
                return act();
            static const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown};
            const Qt::Key k = keys[pick(5)];
            note(QStringLiteral("key %1 in tree").arg(QKeySequence(k).toString()));
            const int before = w.tree->of_selecteditem();
            keyontree(w.tree, k);
            return w.tree->of_selecteditem() != before;
        }
        case 5:
            if (w.sheets->of_gettabcount() > 0) {
                const int tab = 1 + pick(w.sheets->of_gettabcount());
                if (chance(30)) { // tab order and slot order part ways
                    const int to = 1 + pick(w.sheets->of_gettabcount());
                    note(QStringLiteral("drag tab %1 to %2").arg(tab).arg(to));
                    if (!dragtab(w.sheets, tab, to))
                        return false; // recorded; the check reports it
                    return false;
                }
                note(QStringLiteral("click tab %1").arg(tab));
                if (!clicktab(w.sheets, tab))
                    return false; // recorded; the check reports it
            }
            return false;
        case 6:
            if (w.sheets->of_gettabcount() > 0) {
                const int tab = 1 + pick(w.sheets->of_gettabcount());
                note(QStringLiteral("close button of tab %1").arg(tab));
                if (!clicktabclosebutton(w.sheets, tab))
                    return false; // recorded; the check reports it
            }
            return false;
        case 7:
        case 8: {
            const QString id = kind == 7 ? n_explorer::back_button : n_explorer::forward_button;
            if (w.toolbar->of_isbuttonenabled(id)) {
                note(kind == 7 ? QStringLiteral("Back") : QStringLiteral("Forward"));
                if (!clickbutton(w.toolbar, id))
                    return false; // recorded; the check reports it
            }
            return false;
        }
        case 9: {
            const QString id = chance(50) ? n_explorer::back_button : n_explorer::forward_button;
            if (!w.toolbar->of_isbuttonenabled(id))
                return false;
            if (!pressarrow(w.toolbar, id))
                return false; // recorded; the check reports it
            QMenu* menu = openmenu();
            if (!menu)
                return false;
            const int n = static_cast<int>(menu->actions().size());
            if (chance(20)) {
                note(QStringLiteral("history menu %1 dismissed").arg(id));
                menu->close();
            } else {
                const int entry = pick(n);
                note(QStringLiteral("history menu %1 entry %2").arg(id).arg(entry + 1));
                if (!choosemenuentry(menu, entry))
                    return false; // recorded; the check reports it
            }
            return false;
        }
        case 10:
            note(QStringLiteral("Up"));
            if (!clickbutton(w.toolbar, n_explorer::up_button))
                return false; // recorded; the check reports it
            return false;
        case 11:
            note(QStringLiteral("Folders"));
            if (!clickbutton(w.toolbar, n_explorer::folder_button))
                return false; // recorded; the check reports it
            return false;
        case 12:
            if (w.toolbar->of_isbuttonenabled(n_explorer::close_button)) {
                note(QStringLiteral("Close Module"));
                if (!clickbutton(w.toolbar, n_explorer::close_button))
                    return false; // recorded; the check reports it
            }
            return false;
        case 13:
            note(QStringLiteral("Close All Modules"));
            w.toolbar->of_buttonenable(n_explorer::close_button, true); // the arrow of a disabled button is dead
            if (!pressarrow(w.toolbar, n_explorer::close_button))
                return false; // recorded; the check reports it
            if (QMenu* menu = openmenu(); menu && !choosemenuentry(menu, 0))
                return false; // recorded; the check reports it
            w.toolbar->of_buttonenable(n_explorer::close_button, w.explorer->ke_canclosemodule());
            return false;
        case 14:
            if (w.title->of_isglyphshown()) {
                note(QStringLiteral("title glyph"));
                QTest::mouseClick(w.title->of_glyph(), Qt::LeftButton);
            }
            return false;
        case 15:
        case 16:
            // Guarded: a closed module waiting for deletion goes during processEvents.
            if (QPointer<u_explorer_folders> f = qobject_cast<u_explorer_folders*>(w.explorer->of_getcurrentmodule());
                f && n_explorer::of_islive(f)) {
                if (kind == 15 || f->lv_1->totalitems() == 0) {
                    note(QStringLiteral("Backspace in folder"));
                    QTest::keyClick(f->lv_1, Qt::Key_Backspace);
                } else {
                    QCoreApplication::processEvents();
                    if (!f)
                        return false;
                    const int i = pick(f->lv_1->totalitems());
                    note(QStringLiteral("double-click icon %1").arg(i + 1));
                    doubleclick(f->lv_1->viewport(), f->lv_1->visualRect(f->lv_1->model()->index(i, 0)).center());
                }
            }
            return false;
        case 17:
            if (recordingmodule* m = currentrecording()) {
                const int mode = w.explorer->of_getslot(w.explorer->of_getobjectindex(m))->mode;
                note(mode == cmode::normal ? QStringLiteral("module enters edit mode") : QStringLiteral("module leaves edit mode"));
                w.explorer->of_setmode(m, mode == cmode::normal ? (chance(50) ? cmode::edit : cmode::iserror) : cmode::normal);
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
                note(QStringLiteral("module refuses to close: %1").arg(m->closequeryanswer == -1));
            }
            return false;
        case 20:
            if (recordingmodule* m = currentrecording()) {
                m->canclose = !m->canclose;
                note(QStringLiteral("module can simply close: %1").arg(m->canclose));
            }
            return false;
        case 21:
            if (recordingmodule* m = randomrecording())
                arm(m);
            return false;
        case 22:
            changetable();
            return false;
        case 23:
            if (chance(15))
                return restart();
            return false;
        default: {
            static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
                {Qt::Key_Left, Qt::AltModifier}, {Qt::Key_Right, Qt::AltModifier},
                {Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_W, Qt::ControlModifier}};
            const auto& k = keys[pick(4)];
            note(QStringLiteral("shortcut %1").arg(QKeySequence(k.first | k.second).toString()));
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
            QTest::keyClick(target, k.first, k.second);
            return false;
        }
        }
    }

    recordingmodule* randomrecording() const
    {
        std::vector<recordingmodule*> live;
        for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
            const str_module* s = w.explorer->of_getslot(n);
            if (auto* r = qobject_cast<recordingmodule*>(s->object.data()); r && n_explorer::of_islive(r))
                live.push_back(r);
        }
        return live.empty() ? nullptr : live[static_cast<size_t>(const_cast<walker*>(this)->pick(static_cast<int>(live.size())))];
    }

    // The administrator changes the table: a row is added, removed, relabelled or moved, and the
    // window refreshes.
    void changetable()
    {
        n_svc_ds& ds = m_table.ds;
        const int row = 1 + pick(ds.rowcount());
        const double parent = chance(30) ? 0.0 : ds.getitemnumber(1 + pick(ds.rowcount()), QStringLiteral("node")).value_or(0.0);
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
            ds.setitem(row, QStringLiteral("displaytext"), ds.getitemstring(row, QStringLiteral("displaytext")) + QLatin1Char('\''));
            break;
        default:
            note(QStringLiteral("table: row '%1' moved under %2").arg(ds.getitemstring(row, QStringLiteral("displaytext"))).arg(parent));
            ds.setitem(row, QStringLiteral("parentnode"), parent);
            break;
        }
        w.explorer->of_setmodules(ds);
        w.explorer->of_refreshmodules();
    }

    // The module misbehaves once in one of its events, as host code might.
    void arm(recordingmodule* m)
    {
        static const char* events[] = {"activate", "selectionchanging", "closequery", "canclose", "overridetitle",
                                       "getstatustext"};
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
            case 0:
                ++m_throws;
                throw std::runtime_error("walk");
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
                w.tree->selectitem(target);
                break;
            }
        };
    }

    // Save, destroy, restore: the state goes through its bytes, the window and its modules go
    // unasked (as in a crash), and the new window's own state must be the saved one, less the
    // modules whose node or class the table no longer has.
    bool restart()
    {
        note(QStringLiteral("save, destroy, restore"));
        const explorerstate saved = w.explorer->of_getstate();
        const QByteArray bytes = saved.of_encode();
        using entry = std::pair<int, QString>;
        const auto entries = [](const explorerstate& st) {
            std::vector<entry> out;
            for (const explorerstate::module& m : st.modules)
                out.emplace_back(m.node, m.classname);
            return out;
        };
        std::vector<entry> expected;
        for (const entry& e : entries(saved)) {
            const int item = w.explorer->of_getitemofnode(e.first);
            if (item > 0 && w.explorer->of_getclassofitem(item) == e.second)
                expected.push_back(e);
        }
        const bool whole = expected.size() == saved.modules.size();
        for (const moduleview& m : snapshot())
            m_selfclosed.insert(m.serial); // gone with the window, not closed by the shell
        w.rebuild();
        w.registerall();
        w.populate(m_table);
        // What differs is reported by the check after this action.
        const std::optional<explorerstate> state = explorerstate::of_decode(bytes);
        if (!state || !(*state == saved)) {
            m_broken = QStringLiteral("the saved state reads back differently");
            return false;
        }
        if (!whole)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("partly applied")));
        const int result = w.explorer->of_restorestate(*state);
        const explorerstate now = w.explorer->of_getstate();
        if (result != (whole ? 1 : 0))
            m_broken = QStringLiteral("restoring answered %1").arg(result);
        else if (!expected.empty() && !sameopen(now, expected))
        {
            const auto text = [](const std::vector<entry>& v) {
                QStringList out;
                for (const entry& e : v)
                    out << QStringLiteral("%1:%2").arg(e.first).arg(e.second);
                return out.join(QLatin1Char(','));
            };
            m_broken = QStringLiteral("restored modules %1, expected %2").arg(text(entries(now)), text(expected));
        }
        else if (whole && !expected.empty() && now.selected != saved.selected)
            m_broken = QStringLiteral("restored selection %1, saved %2").arg(now.selected).arg(saved.selected);
        else if (whole && (now.back != saved.back || now.forward != saved.forward))
            m_broken = QStringLiteral("restored history differs from the saved one");
        return false;
    }

    // The expected modules in tab order: a single-instance module may serve under another of its
    // nodes; one module opened before that could not close unasked may follow them.
    bool sameopen(const explorerstate& now, const std::vector<std::pair<int, QString>>& expected) const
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

    bool fail(const QString& why)
    {
        QStringList tail = m_log.mid(std::max<qsizetype>(0, m_log.size() - 25));
        failure = QStringLiteral("seed %1, after %2 actions: %3\nlast actions:\n  %4")
                      .arg(m_seed)
                      .arg(m_log.size())
                      .arg(why, tail.join(QStringLiteral("\n  ")));
        return false;
    }

    bool check(const std::vector<moduleview>& before, bool ordinaryselection)
    {
        if (!m_broken.isEmpty())
            return fail(m_broken);
        if (QTest::currentTestFailed())
            return fail(QStringLiteral("a widget driver failed"));
        // Nothing may be closed behind the protocol's back.
        for (const moduleview& m : before) {
            if (n_explorer::of_islive(m.module) || !m.recording || m_selfclosed.count(m.serial))
                continue;
            const bool asked = closequestions()[m.serial] > m.asked;
            if (asked && m.answer == -1)
                return fail(QStringLiteral("a module that refused to close was closed"));
            if (!asked && !m.canclose)
                return fail(QStringLiteral("a module that cannot simply close was closed unasked"));
        }
        const int tabs = w.sheets->of_gettabcount();
        if (tabs > w.sheets->maxtabs())
            return fail(QStringLiteral("%1 tabs").arg(tabs));
        if (const QString why = inconsistency(w); !why.isEmpty())
            return fail(why);
        // History.
        const n_explorer_navigator* nav = w.explorer->of_getnavigator();
        if (nav->of_getbackcount() + nav->of_getforwardcount() > 10)
            return fail(QStringLiteral("history holds more than its limit"));
        if (ordinaryselection && nav->of_getforwardcount() != 0)
            return fail(QStringLiteral("forward list not emptied by an ordinary selection"));
        for (const auto* list : {&nav->of_getbacklist(), &nav->of_getforwardlist()}) {
            for (const int h : *list) {
                treeviewitem item;
                if (h == 0 || w.tree->getitem(h, item) != 1)
                    return fail(QStringLiteral("history entry %1 names no item").arg(h));
            }
        }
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
            // The tab shows the same mark, wherever it was dragged.
            if (n_explorer::of_islive(s->object) &&
                w.sheets->of_istabmodified(w.sheets->of_getindex(s->object)) != (s->mode != cmode::normal))
                return fail(QStringLiteral("the tab of '%1' is marked %2, its mode says %3")
                                .arg(w.label(s->itemhandle))
                                .arg(w.sheets->of_istabmodified(w.sheets->of_getindex(s->object)))
                                .arg(s->mode != cmode::normal));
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
    std::set<int> m_selfclosed; // modules that deleted or closed themselves: the shell did not
    QString m_broken;           // what an action found wrong, for the check after it

public:
    explorerwindow w;
};

int envint(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

} // namespace

class test_random : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { walkprevious = qInstallMessageHandler(walkhandler); }
    void init()
    {
        testinit();
        prompts().requests.clear();
    }
    void cleanup() { cleanupwindows(); }

    void walk_data()
    {
        QTest::addColumn<quint32>("seed");
        if (const int one = envint("ZEMEXP_RANDOM_SEED", -1); one >= 0) {
            QTest::newRow("chosen seed") << quint32(one);
            return;
        }
        for (const quint32 s : regressionseeds)
            QTest::newRow(qPrintable(QStringLiteral("regression %1").arg(s))) << s;
        const int fixed = envint("ZEMEXP_RANDOM_SEEDS", 100);
        const int first = envint("ZEMEXP_RANDOM_FIRSTSEED", 1); // to split a long run over processes
        for (int i = first; i < first + fixed; ++i)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(i))) << quint32(i);
        const quint32 fresh = QRandomGenerator::global()->generate();
        qInfo("fresh seed this run: %u (rerun with ZEMEXP_RANDOM_SEED=%u)", fresh, fresh);
        QTest::newRow(qPrintable(QStringLiteral("fresh seed %1").arg(fresh))) << fresh;
    }
    void walk()
    {
        QFETCH(quint32, seed);
        walker walk(seed);
        const int actions = envint("ZEMEXP_RANDOM_ACTIONS", 1000);
        QVERIFY2(walk.run(actions), qPrintable(walk.failure));
    }
};

ZEMEXP_TEST_MAIN(test_random)
#include "test_random.moc"

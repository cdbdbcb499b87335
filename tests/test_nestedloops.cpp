#include "explorerfixture.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/modules/u_explorer_folders.h>
#include <zemexp/shell/explorersession.h>
#include <zemexp/shell/explorerview.h>
#include <zemexp/shell/explorerwindow.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QAction>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Counts the queued calls and deferred deletions delivered anywhere in the application: what a
// shell that re-posts work until a flag clears spends its time on.
class postedevents : public QObject {
public:
    postedevents() { qApp->installEventFilter(this); }
    ~postedevents() override { qApp->removeEventFilter(this); }
    postedevents(const postedevents&) = delete;
    postedevents& operator=(const postedevents&) = delete;
    int count = 0;
    std::function<void()> onspin; // called once when the count passes `spinlimit`
    int spinlimit = 5000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::DeferredDelete) {
            if (++count == spinlimit && onspin)
                onspin();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Counts every event delivered to one object.
class eventcount : public QObject {
public:
    explicit eventcount(QObject* watched) : m_watched(watched) { watched->installEventFilter(this); }
    ~eventcount() override
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }
    eventcount(const eventcount&) = delete;
    eventcount& operator=(const eventcount&) = delete;
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_watched;
};

// A nested event loop as module code runs one (a progress dialog, a wait on the network): `ms`
// milliseconds long, with `during` run from a timer inside it. A shell that spins meanwhile ends the
// loop early through the event count, so the fault shows as a count, not as a test that never ends.
struct nestedloop {
    int ms = 100;
    std::function<void()> during;
    int events = 0; // queued calls and deferred deletions delivered while the loop ran
    int runs = 0;

    void run()
    {
        ++runs;
        QEventLoop loop;
        postedevents counter;
        counter.onspin = [&loop] { loop.quit(); };
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (during)
            QTimer::singleShot(qMin(20, ms / 2), &loop, [this] { during(); });
        loop.exec();
        events = counter.count;
    }
};

// A real question, as a module asks it, answered by the "user" `ms` milliseconds later; `during`
// runs while it is open. Returns the button the user pressed.
QMessageBox::StandardButton askquestion(QWidget* parent, int ms, QMessageBox::StandardButton answer,
                                        const std::function<void()>& during = {})
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Module"), QStringLiteral("Save changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    if (during)
        QTimer::singleShot(qMin(30, ms / 2), &box, during);
    QTimer::singleShot(ms, &box, [&box, answer] {
        if (QAbstractButton* b = box.button(answer))
            b->click();
    });
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// What the next asking module asks in, and what the user does while its question is open.
struct askplan {
    QString event;                // the module event that asks
    std::function<void()> during; // the user's action, while the question is open
    int asked = 0;
};
askplan& plan()
{
    static askplan p;
    return p;
}

// A module that asks the user with a real message box in the event the plan names (once), the way
// a module asks "Save changes?"; otherwise it behaves like the recording module.
class askingmodule : public recordingmodule {
    Q_OBJECT
public:
    using recordingmodule::recordingmodule;
    void ke_explorer_initialize() override
    {
        recordingmodule::ke_explorer_initialize();
        ask("initialize");
    }
    void ke_postopen() override
    {
        recordingmodule::ke_postopen();
        ask("postopen");
    }
    void ke_explorer_activate() override
    {
        recordingmodule::ke_explorer_activate();
        ask("activate");
    }
    int ke_explorer_selectionchanging() override
    {
        const int answer = recordingmodule::ke_explorer_selectionchanging();
        ask("selectionchanging");
        return answer;
    }
    int ke_explorer_closequery() override
    {
        const int answer = recordingmodule::ke_explorer_closequery();
        ask("closequery");
        return answer;
    }
    bool ke_canclose() override
    {
        const bool answer = recordingmodule::ke_canclose();
        ask("canclose");
        return answer;
    }
    void ke_savestate(QVariantMap& state) override
    {
        state[QStringLiteral("mine")] = true;
        ask("savestate");
    }
    void ke_restorestate(const QVariantMap& /*state*/) override { ask("restorestate"); }

private:
    void ask(const char* event);
};

void askingmodule::ask(const char* event)
{
    askplan& p = plan();
    if (p.event != QLatin1String(event))
        return;
    p.event.clear(); // once
    ++p.asked;
    askquestion(this, 150, QMessageBox::Discard, p.during);
}

// Home, A and its child A1, B, all recording modules, each opened by a click; A in front.
struct openwindow {
    openwindow()
    {
        w.registerall();
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("A"), QStringLiteral("u_rec"), 2.0);
        t.add(2, 3, QStringLiteral("A1"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 4, QStringLiteral("B"), QStringLiteral("u_rec"), 3.0);
        w.populate(t);
    }
    test::explorerwindow w;
    moduletable t;
};

// Home, then Asking 1..3 of the asking class; Home and Asking 1 and 2 open, Asking 1 in front.
struct askingwindow {
    askingwindow()
    {
        registerModule<askingmodule>(QStringLiteral("u_ask"));
        w.registerall();
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        for (int i = 1; i <= 3; ++i)
            t.add(0, 1 + i, QStringLiteral("Asking %1").arg(i), QStringLiteral("u_ask"), 1.0 + i);
        w.populate(t);
        (void)clickitem(w.tree, handle(2));
        (void)clickitem(w.tree, handle(1));
    }
    [[nodiscard]] int handle(int i) const { return w.handle(QStringLiteral("Asking %1").arg(i)); }
    [[nodiscard]] int tabof(int i) const { return w.sheets->of_getindex(w.module(QStringLiteral("Asking %1").arg(i))); }
    test::explorerwindow w;
    moduletable t;
};

// How the event under test is raised: by a user action that runs it, or by a host call.
void raise(askingwindow& a, const QString& event)
{
    test::explorerwindow& w = a.w;
    if (event == QLatin1String("initialize") || event == QLatin1String("postopen"))
        (void)clickitem(w.tree, a.handle(3)); // a new module opens
    else if (event == QLatin1String("activate"))
        (void)clickitem(w.tree, a.handle(2)); // an open one comes to the front
    else if (event == QLatin1String("selectionchanging"))
        (void)clickitem(w.tree, w.handle(QStringLiteral("Home"))); // the one in front is asked
    else if (event == QLatin1String("canclose"))
        (void)clickitem(w.tree, a.handle(2)); // asked for Close Module's state as it comes forward
    else if (event == QLatin1String("closequery"))
        (void)clickbutton(w.toolbar, n_explorer::close_button);
    else if (event == QLatin1String("savestate"))
        (void)w.explorer->of_savestate();
    else if (event == QLatin1String("restorestate")) {
        (void)clickbutton(w.toolbar, n_explorer::close_button); // remembered with its state
        QTest::qWait(20);
        w.explorer->of_getaction(exploreractions::reopenclosed)->trigger();
    }
}

} // namespace

class test_nestedloops : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    // A real message box in each module event, while the user acts: what waits runs once after
    // the question (its result is checked), what is refused says why, and the shell agrees with
    // itself afterwards.
    void userActsWhileAModuleAsks_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("action");
        const QStringList events{QStringLiteral("initialize"), QStringLiteral("postopen"),
                                 QStringLiteral("activate"),   QStringLiteral("selectionchanging"),
                                 QStringLiteral("canclose"),   QStringLiteral("closequery"),
                                 QStringLiteral("savestate"),  QStringLiteral("restorestate")};
        const QStringList actions{QStringLiteral("tree click"),   QStringLiteral("tab click"), QStringLiteral("Back"),
                                  QStringLiteral("Close Module"), QStringLiteral("Ctrl+W"),    QStringLiteral("Ctrl+K"),
                                  QStringLiteral("refresh")};
        for (const QString& e : events) {
            for (const QString& a : actions)
                QTest::newRow(qPrintable(e + QLatin1String(" / ") + a)) << e << a;
        }
    }

    void userActsWhileAModuleAsks()
    {
        QFETCH(QString, event);
        QFETCH(QString, action);
        askingwindow a;
        test::explorerwindow& w = a.w;
        QVERIFY(w.current() == w.module(QStringLiteral("Asking 1")));
        QSignalSpy refreshed(w.explorer.get(), &n_explorer::modulesrefreshed);
        int refreshesinside = -1;
        bool palettewasrefused = false;
        plan() = {};
        plan().event = event;
        plan().during = [&] {
            if (action == QLatin1String("tree click"))
                (void)clickitem(w.tree, w.handle(QStringLiteral("Home")));
            else if (action == QLatin1String("tab click"))
                (void)clicktab(w.sheets, 1);
            else if (action == QLatin1String("Back"))
                (void)clickbutton(w.toolbar, n_explorer::back_button);
            else if (action == QLatin1String("Close Module"))
                (void)clickbutton(w.toolbar, n_explorer::close_button);
            else if (action == QLatin1String("Ctrl+W"))
                w.explorer->of_getaction(exploreractions::closemodule)->trigger();
            else if (action == QLatin1String("Ctrl+K")) {
                w.explorer->of_getaction(exploreractions::quickopen)->trigger();
                bool shown = false;
                for (const QWidget* widget : QApplication::allWidgets())
                    shown = shown || (widget->objectName() == QLatin1String("quickopen") && widget->isVisible());
                palettewasrefused = !shown && w.status->of_gettext(1) ==
                                                  QLatin1String("A module has not finished yet; try again when it has");
            } else if (action == QLatin1String("refresh")) {
                w.explorer->of_setmodules(a.t.ds);
                w.explorer->of_refreshmodules();
                refreshesinside = refreshed.count();
            }
        };
        // Where the user's request takes the shell once it has run: tree and tab clicks to Home
        // (the first tab), whatever the event did first.
        raise(a, event);
        QTRY_COMPARE(plan().asked, 1);
        QTest::qWait(30); // what waited has run
        QCOMPARE(inconsistency(w), QString());
        if (action == QLatin1String("tree click") || action == QLatin1String("tab click")) {
            QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Home")));
            QCOMPARE(w.current(), w.module(QStringLiteral("Home")));
        } else if (action == QLatin1String("Ctrl+K")) {
            QVERIFY(palettewasrefused);
        } else if (action == QLatin1String("refresh")) {
            QCOMPARE(refreshesinside, 0);
            QCOMPARE(refreshed.count(), 1);
        }
    }

    // A module that selects another item from its activation (the selection is queued) and then
    // waits in a loop of its own: the queued selection must not chase itself inside that loop.
    void activationThatSelectsAndWaitsNeitherHangsNorSpins()
    {
        openwindow o;
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        recordingmodule* a = o.w.module(QStringLiteral("A"));
        QVERIFY(a);
        nestedloop loop;
        bool armed = true;
        a->onactivate = [&] {
            if (!std::exchange(armed, false))
                return;
            o.w.tree->selectitem(o.w.handle(QStringLiteral("A1")));
            loop.run();
        };
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("Home"))));
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        QCOMPARE(loop.runs, 1);
        QVERIFY2(loop.events < 50, qPrintable(QStringLiteral("%1 queued calls during a 100 ms loop").arg(loop.events)));
        QTRY_COMPARE(o.w.current(), o.w.module(QStringLiteral("A1")));
        QCOMPARE(inconsistency(o.w), QString());
    }

    // The same while the user clicks another tree item inside the loop.
    void activationLoopWithAUserClickNeitherHangsNorSpins()
    {
        openwindow o;
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        recordingmodule* a = o.w.module(QStringLiteral("A"));
        nestedloop loop;
        loop.during = [&] { (void)clickitem(o.w.tree, o.w.handle(QStringLiteral("B"))); };
        bool armed = true;
        a->onactivate = [&] {
            if (std::exchange(armed, false))
                loop.run();
        };
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("Home"))));
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        QCOMPARE(loop.runs, 1);
        QVERIFY2(loop.events < 50, qPrintable(QStringLiteral("%1 queued calls during a 100 ms loop").arg(loop.events)));
        QTest::qWait(50);
        QCOMPARE(inconsistency(o.w), QString());
    }

    // A refresh asked for while a module's close question is open waits for the answer: it is
    // started once, by the end of the question, not re-posted until then.
    void refreshDuringACloseQuestionWaitsWithoutSpinning()
    {
        openwindow o;
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        recordingmodule* a = o.w.module(QStringLiteral("A"));
        QSignalSpy refreshed(o.w.explorer.get(), &n_explorer::modulesrefreshed);
        nestedloop loop;
        loop.ms = 300;
        int refreshesinside = -1;
        loop.during = [&] {
            o.w.explorer->of_setmodules(o.t.ds);
            o.w.explorer->of_refreshmodules();
        };
        a->closequeryanswer = -1; // the user keeps it open
        a->onclosequery = [&] {
            loop.run();
            refreshesinside = refreshed.count();
        };
        QVERIFY(clickbutton(o.w.toolbar, n_explorer::close_button));
        QCOMPARE(loop.runs, 1);
        QVERIFY2(loop.events < 50,
                 qPrintable(QStringLiteral("%1 queued calls during a 300 ms question").arg(loop.events)));
        QCOMPARE(refreshesinside, 0);
        QTRY_COMPARE(refreshed.count(), 1);
        QTest::qWait(50);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(o.w.current(), a);
        QCOMPARE(inconsistency(o.w), QString());
    }

    // Module code running in one explorer window delays nothing in another.
    void aQuestionInOneWindowDoesNotDelayAnother()
    {
        openwindow first;
        openwindow second;
        QVERIFY(clickitem(first.w.tree, first.w.handle(QStringLiteral("A"))));
        recordingmodule* a = first.w.module(QStringLiteral("A"));
        QSignalSpy refreshed(second.w.explorer.get(), &n_explorer::modulesrefreshed);
        nestedloop loop;
        loop.ms = 200;
        int seconddone = -1;
        int secondcurrent = 0;
        loop.during = [&] {
            second.w.explorer->of_setmodules(second.t.ds);
            second.w.explorer->of_refreshmodules();
            seconddone = refreshed.count();
            (void)clickitem(second.w.tree, second.w.handle(QStringLiteral("B")));
            secondcurrent = second.w.current() == second.w.module(QStringLiteral("B")) ? 1 : 0;
        };
        a->closequeryanswer = -1;
        a->onclosequery = [&] { loop.run(); };
        QVERIFY(clickbutton(first.w.toolbar, n_explorer::close_button));
        QCOMPARE(loop.runs, 1);
        QCOMPARE(seconddone, 1);
        QCOMPARE(secondcurrent, 1);
        QCOMPARE(inconsistency(first.w), QString());
        QCOMPARE(inconsistency(second.w), QString());
    }

    // A close question that stays open for a second: the shell waits without posting to itself,
    // and the session's periodic write (due meanwhile) waits for the answer instead of asking the
    // modules for their state while one of them is asking the user.
    void aLongQuestionCostsAHandfulOfEventsAndTheSessionWaits()
    {
        openwindow o;
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        recordingmodule* a = o.w.module(QStringLiteral("A"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("session.json"));
        explorersession session(o.w.explorer.get(), file);
        int controllerevents = -1;
        bool writteninside = true;
        a->closequeryanswer = -1;
        a->onclosequery = [&] {
            const eventcount counter(o.w.explorer.get());
            o.w.explorer->of_statechanged(); // the write is due a second later, inside the question
            nestedloop loop;
            loop.ms = 1300;
            loop.run();
            controllerevents = counter.count;
            writteninside = QFileInfo::exists(file);
        };
        QVERIFY(clickbutton(o.w.toolbar, n_explorer::close_button));
        qInfo("a 1.3 s question: %d events to the controller", controllerevents);
        QVERIFY2(controllerevents >= 0 && controllerevents < 10,
                 qPrintable(QStringLiteral("%1 events to the controller during the question").arg(controllerevents)));
        QVERIFY(!writteninside);
        QTRY_VERIFY(QFileInfo::exists(file));
        QCOMPARE(inconsistency(o.w), QString());
    }

    // Closing the window while a module asks: the close waits for the answer, then runs once.
    void closingTheWindowWaitsForTheQuestion()
    {
        registerModule<askingmodule>(QStringLiteral("u_ask"));
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Asking"), QStringLiteral("u_ask"), 2.0);
        auto window = std::make_unique<zemexp::explorerwindow>();
        window->view()->of_setmodules(t.ds);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        bool visibleafterclose = false;
        plan() = {};
        plan().event = QStringLiteral("activate");
        plan().during = [&] {
            window->close();
            visibleafterclose = window->isVisible();
        };
        int handle = 0;
        u_tv_explorer* tree = window->view()->treeview();
        for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
            treeviewitem item;
            if (tree->getitem(h, item) == 1 && item.Label == QLatin1String("Asking"))
                handle = h;
        }
        QVERIFY(clickitem(tree, handle));
        QCOMPARE(plan().asked, 1);
        QVERIFY(visibleafterclose); // not closed under the question
        QTRY_VERIFY(!window->isVisible());
    }

    // While a module asks, a tab closes and the strip moves on; the shell follows the strip once the
    // question is answered, as the strip then stands, and what the user asked for meanwhile is not
    // undone. Each row is a way a stale follow-up showed, with a real message box.
    void theShellFollowsTheStripWithoutUndoingTheUser_data()
    {
        QTest::addColumn<QString>("how");
        // The module in front asks whether to close (Close Module); meanwhile the user clicks B in
        // the tree and closes the asking module's tab by its ×: B ends in front.
        QTest::newRow("own tab closed under the close question, then a tree click") << "stale follow";
        // B closes; its neighbour A asks as it comes forward, and the user clicks B's tab, which is
        // still in the strip on its way out: A ends in front, B is gone.
        QTest::newRow("closing tab clicked while its neighbour asks") << "closing tab";
        // While A asks whether to close, the user clicks B in the tree and the × of Home, which
        // must be shown to be asked: that close is refused with the reason, and B ends in front.
        QTest::newRow("a close that must ask, while another module asks") << "second question";
    }
    void theShellFollowsTheStripWithoutUndoingTheUser()
    {
        QFETCH(QString, how);
        openwindow o;
        test::explorerwindow& w = o.w;
        const auto tabof = [&w](const char* label) { return w.sheets->of_getindex(w.module(QLatin1String(label))); };
        const auto ask = [&w](recordingmodule* m, const char* event, std::function<void()> during) {
            m->misbehaveat = QLatin1String(event);
            m->misbehaviour = [&w, during = std::move(during)] {
                askquestion(w.window.get(), 150, QMessageBox::Discard, during);
            };
        };
        QString front;
        if (how == QLatin1String("stale follow")) {
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
            recordingmodule* a = w.module(QStringLiteral("A"));
            ask(a, "closequery", [&] {
                (void)clickitem(w.tree, w.handle(QStringLiteral("B")));
                (void)clicktabclosebutton(w.sheets, tabof("A"));
            });
            (void)clickbutton(w.toolbar, n_explorer::close_button);
            front = QStringLiteral("B");
        } else if (how == QLatin1String("second question")) {
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
            w.module(QStringLiteral("Home"))->canclose = false;
            ask(w.module(QStringLiteral("A")), "closequery", [&] {
                (void)clickitem(w.tree, w.handle(QStringLiteral("B")));
                (void)clicktabclosebutton(w.sheets, tabof("Home"));
                QCOMPARE(w.status->of_gettext(1),
                         QStringLiteral("A module has not finished yet; try again when it has"));
            });
            w.module(QStringLiteral("A"))->closequeryanswer = -1; // A stays
            (void)clickbutton(w.toolbar, n_explorer::close_button);
            QVERIFY(w.module(QStringLiteral("Home")));
            front = QStringLiteral("B");
        } else {
            for (const char* label : {"Home", "A", "B"})
                QVERIFY(clickitem(w.tree, w.handle(QLatin1String(label))));
            QPointer<recordingmodule> b = w.module(QStringLiteral("B"));
            ask(w.module(QStringLiteral("A")), "activate", [&] {
                const QWidget* shown = w.sheets->currentWidget();
                if (b)
                    (void)clicktab(w.sheets, w.sheets->of_getindex(b));
                QCOMPARE(w.sheets->currentWidget(), shown); // nothing moves while A asks
            });
            (void)clickbutton(w.toolbar, n_explorer::close_button);
            QTRY_VERIFY(!b);
            front = QStringLiteral("A");
        }
        QTest::qWait(50); // what waited has run
        QCOMPARE(inconsistency(w), QString());
        QCOMPARE(w.current(), w.module(front));
        QCOMPARE(w.sheets->currentWidget(), w.module(front));
        QCOMPARE(w.tree->of_selecteditem(), w.handle(front));
    }

    // Close All Modules asks each module for its state as it closes, with the strip's own questions
    // off; a module that asks the user there must not let a click change tabs unasked.
    void aTabClickDuringCloseAllChangesNothingUnasked()
    {
        askingwindow a;
        test::explorerwindow& w = a.w;
        (void)clickitem(w.tree, a.handle(3)); // Home, Asking 1 and Asking 3 open, Asking 3 in front
        QVERIFY(w.sheets->of_gettabcount() >= 3);
        bool moved = true;
        plan() = {};
        plan().event = QStringLiteral("savestate");
        plan().during = [&] {
            const QWidget* shown = w.sheets->currentWidget();
            (void)clicktab(w.sheets, 1);
            moved = w.sheets->currentWidget() != shown;
        };
        w.explorer->of_getaction(exploreractions::closeallmodules)->trigger();
        QTRY_COMPARE(plan().asked, 1);
        QTest::qWait(30);
        QVERIFY(!moved);
        QCOMPARE(inconsistency(w), QString());
    }

    // A module asks in its selection-changing event with a real message box; meanwhile the user
    // closes its tab. The question returns, and the shell agrees with itself afterwards.
    void tabClosedDuringASelectionQuestionDoesNotHang()
    {
        openwindow o;
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("A"))));
        recordingmodule* a = o.w.module(QStringLiteral("A"));
        bool answered = false;
        a->misbehaveat = QStringLiteral("selectionchanging");
        a->misbehaviour = [&] {
            askquestion(o.w.window.get(), 200, QMessageBox::Discard,
                        [&] { (void)clicktabclosebutton(o.w.sheets, o.w.sheets->of_getselectedindex()); });
            answered = true;
        };
        QElapsedTimer clock;
        clock.start();
        QVERIFY(clickitem(o.w.tree, o.w.handle(QStringLiteral("B"))));
        QVERIFY(answered);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("the click took %1 ms").arg(clock.elapsed())));
        QTest::qWait(50);
        QCOMPARE(inconsistency(o.w), QString());
    }

    // Backspace in the folder list goes up to a module that asks the user while it is activated;
    // meanwhile the user closes the folder's tab. The folder module is still handling the key: it
    // may go only once that is over, not inside the question's loop.
    void aFolderClosedWhileItsKeyAsksIsDeletedAfterTheKey()
    {
        test::explorerwindow w;
        moduletable t;
        w.registerall();
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(1, 2, QStringLiteral("Archive"), QStringLiteral("u_explorer_folders"), 1.0);
        t.add(2, 3, QStringLiteral("Old"), QStringLiteral("u_rec"), 1.0);
        w.populate(t);
        w.tree->expandAll();
        recordingmodule* home = w.current();
        QVERIFY(home);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Archive"))));
        QPointer<u_explorer_folders> folder = qobject_cast<u_explorer_folders*>(w.explorer->of_getcurrentmodule());
        QVERIFY(folder);
        bool aliveinside = false;
        home->misbehaveat = QStringLiteral("activate");
        home->misbehaviour = [&] {
            askquestion(w.window.get(), 100, QMessageBox::Discard, [&] {
                (void)clicktabclosebutton(w.sheets, w.sheets->of_getindex(folder.data()));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                aliveinside = !folder.isNull();
            });
        };
        folder->lv_1->setFocus();
        QTest::keyClick(folder->lv_1, Qt::Key_Backspace);
        QVERIFY(aliveinside);
        QCOMPARE(w.explorer->of_getcurrentmodule(), home);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(folder.isNull());
        QCOMPARE(inconsistency(w), QString());
    }
};

ZEMEXP_TEST_MAIN(test_nestedloops)
#include "test_nestedloops.moc"

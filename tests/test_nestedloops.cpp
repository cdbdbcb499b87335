#include "explorerfixture.h"

#include <zemexp/history/n_explorer_navigator.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalSpy>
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
    explorerwindow w;
    moduletable t;
};

} // namespace

class test_nestedloops : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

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
        QVERIFY2(loop.events < 50, qPrintable(QStringLiteral("%1 queued calls during a 300 ms question").arg(loop.events)));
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
            askquestion(o.w.window.get(), 200, QMessageBox::Discard, [&] {
                (void)clicktabclosebutton(o.w.sheets, o.w.sheets->of_getselectedindex());
            });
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
};

ZEMEXP_TEST_MAIN(test_nestedloops)
#include "test_nestedloops.moc"

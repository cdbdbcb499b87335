#include "explorerfixture.h"

#include <zemexp/modules/cmode.h>

#include <QSignalSpy>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Home, A and its child A1.
struct threemodules : moduletable {
    threemodules()
    {
        add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        add(0, 2, QStringLiteral("A"), QStringLiteral("u_rec"), 2.0);
        add(2, 3, QStringLiteral("A1"), QStringLiteral("u_rec"), 1.0);
    }
};

QString labelof(const explorerwindow& w, const u_explorer* m)
{
    const int n = w.explorer->of_getobjectindex(m);
    return n > 0 ? w.explorer->of_getslot(n)->displayname : QStringLiteral("none");
}

QString joined(const QList<int>& handles, const explorerwindow& w)
{
    QStringList labels;
    for (const int h : handles)
        labels << w.label(h);
    return labels.join(QLatin1Char(','));
}

// Logs every signal of the controller into the modules' event log, so that the order against the
// modules' own events can be read from one list.
void logsignals(const explorerwindow& w)
{
    n_explorer* e = w.explorer.get();
    const explorerwindow* pw = &w;
    QObject::connect(e, &n_explorer::currentmodulechanged, e, [pw](u_explorer* m) {
        eventlog() << QStringLiteral("current:") + labelof(*pw, m);
    });
    QObject::connect(e, &n_explorer::moduleopened, e, [](u_explorer* m, const QString& c, const QString& t) {
        eventlog() << QStringLiteral("opened:%1/%2/%3").arg(c, t, m ? QStringLiteral("live") : QStringLiteral("gone"));
    });
    QObject::connect(e, &n_explorer::moduleclosed, e, [](const QString& c, double node) {
        eventlog() << QStringLiteral("closed:%1@%2").arg(c).arg(node);
    });
    QObject::connect(e, &n_explorer::modechanged, e, [pw](u_explorer* m, int mode) {
        eventlog() << QStringLiteral("mode:%1=%2").arg(labelof(*pw, m)).arg(mode);
    });
    QObject::connect(e, &n_explorer::historychanged, e, [pw](const QList<int>& back, const QList<int>& forward) {
        eventlog() << QStringLiteral("history:%1|%2").arg(joined(back, *pw), joined(forward, *pw));
    });
    QObject::connect(e, &n_explorer::modulesrefreshed, e, [] { eventlog() << QStringLiteral("refreshed"); });
}

// The signal entries of the log, in order.
QStringList signalsonly()
{
    QStringList out;
    for (const QString& s : eventlog()) {
        if (!s.contains(QLatin1Char('@')) || s.startsWith(QLatin1String("closed:")))
            out << s;
    }
    return out;
}

// Where an entry stands in the log; -1 when it is not there.
qsizetype at(const QString& entry)
{
    return eventlog().indexOf(entry);
}

} // namespace

class test_hostapi : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    void signalsfollowtheuser()
    {
        explorerwindow w;
        w.registerall();
        logsignals(w);
        QCOMPARE(w.populate(threemodules()), 1);
        // The first fill opens Home and only then says the table was built.
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("opened:u_rec/Home/live"), QStringLiteral("current:Home"),
                                             QStringLiteral("refreshed")}));

        // A click on a tree item: the new module is opened and activated before anybody hears of it.
        eventlog().clear();
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("opened:u_rec/A/live"), QStringLiteral("current:A"),
                                             QStringLiteral("history:Home|")}));
        QVERIFY(at(QStringLiteral("moduleopened@u_rec")) < at(QStringLiteral("opened:u_rec/A/live")));
        QVERIFY(at(QStringLiteral("activate@2")) >= 0);
        QVERIFY(at(QStringLiteral("activate@2")) < at(QStringLiteral("current:A")));

        // A tab: an open module comes back, nothing is opened.
        eventlog().clear();
        QVERIFY(clicktab(w.sheets, 1));
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("current:Home"), QStringLiteral("history:A,Home|")}));
        QVERIFY(at(QStringLiteral("activate@1")) < at(QStringLiteral("current:Home")));

        // The toolbar's Back button.
        eventlog().clear();
        QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("current:A"), QStringLiteral("history:Home|Home")}));

        // A tab's close button: the module now in front is announced, and then the closed one.
        eventlog().clear();
        QVERIFY(clicktabclosebutton(w.sheets, 2));
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("current:Home"), QStringLiteral("history:A,Home|"),
                                             QStringLiteral("closed:u_rec@2")}));
        QCOMPARE(w.explorer->of_getcurrentmodule(), w.module(QStringLiteral("Home")));

        // The last tab, through Close Module: none is current any more, and Back returns to Home.
        eventlog().clear();
        QVERIFY(clickbutton(w.toolbar, n_explorer::close_button));
        QCOMPARE(signalsonly().join(QLatin1Char(' ')), QStringLiteral("current:none history:Home,A,Home| closed:u_rec@1"));
        QCOMPARE(inconsistency(w), QString());
    }

    void modesandrefresh()
    {
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(threemodules()), 1);
        logsignals(w);
        eventlog().clear();
        recordingmodule* home = w.current();
        w.explorer->of_setmode(home, cmode::edit);
        w.explorer->of_setmode(home, cmode::edit); // no change, no signal
        w.explorer->of_setmode(home, cmode::normal);
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("mode:Home=1"), QStringLiteral("mode:Home=0")}));

        // A module setting its mode from inside its own event is heard once that event is over.
        eventlog().clear();
        w.module(QStringLiteral("Home"))->onactivate = [&w] {
            w.explorer->of_setmode(w.module(QStringLiteral("Home")), cmode::edit);
        };
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
        QVERIFY(clicktab(w.sheets, 1));
        QVERIFY(at(QStringLiteral("activate@1")) < at(QStringLiteral("mode:Home=1")));

        eventlog().clear();
        threemodules table;
        table.add(0, 4, QStringLiteral("B"));
        w.explorer->of_setmodules(table.ds);
        QCOMPARE(w.explorer->of_refreshmodules(), 1);
        // The items are new: Back names the same places through new handles.
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("history:A,Home (*)|"), QStringLiteral("refreshed")}));
    }

    void norefusedchange_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("module vetoes leaving") << QStringLiteral("veto");
        QTest::newRow("module refuses to close") << QStringLiteral("close");
        QTest::newRow("tab limit") << QStringLiteral("limit");
    }

    void norefusedchange()
    {
        QFETCH(QString, refusal);
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(threemodules()), 1);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
        recordingmodule* a = w.current();
        QVERIFY(a);
        logsignals(w);
        eventlog().clear();
        prompts().requests.clear();
        if (refusal == QLatin1String("veto")) {
            a->selectionchanginganswer = -1;
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
        } else if (refusal == QLatin1String("close")) {
            a->canclose = false;
            a->closequeryanswer = -1;
            QVERIFY(clickbutton(w.toolbar, n_explorer::close_button));
            QVERIFY(at(QStringLiteral("closequery@2")) >= 0);
        } else {
            w.sheets->setmaxtabs(2);
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A1"))));
            QCOMPARE(prompts().requests.size(), size_t(1));
        }
        QCoreApplication::processEvents(); // anything posted would arrive now
        QCOMPARE(signalsonly(), QStringList());
        QCOMPARE(w.explorer->of_getcurrentmodule(), a);
    }

    void destroyedcontroller()
    {
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(threemodules()), 1);
        int heard = 0;
        QObject host;
        QObject::connect(w.explorer.get(), &n_explorer::currentmodulechanged, &host, [&heard] { ++heard; });
        QSignalSpy spy(w.explorer.get(), &n_explorer::moduleopened);
        w.explorer.reset();
        // The panes outlive their controller; clicks reach nobody and nothing is heard.
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
        QCoreApplication::processEvents();
        QCOMPARE(heard, 0);
        QCOMPARE(spy.count(), 0);
    }
};

ZEMEXP_TEST_MAIN(test_hostapi)
#include "test_hostapi.moc"

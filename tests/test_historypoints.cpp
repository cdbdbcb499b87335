// A module's own places in the Back/Forward history: booked like a selection of its item, shown
// in the menus as "<tab> › <caption>", handed back to the module when the user returns there.

#include "explorerfixture.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/shell/explorersession.h>

#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// The whole shell over top-level items named by the letters of `items`; every recording module
// opened hands the states it gets back to `handed` as "node:order" ("node:" for an empty state).
struct pointshell {
    explicit pointshell(const char* items)
    {
        oncreated() = [this](recordingmodule& m) {
            m.of_sethistoryhandler([this, m = &m](const QVariantMap& state) {
                handed << QStringLiteral("%1:%2").arg(m->nodeid()).arg(state.value(QStringLiteral("order")).toString());
            });
        };
        w.registerall();
        int node = 1;
        for (const char* p = items; *p; ++p)
            table.add(0, node++, QString(QLatin1Char(*p)));
        w.populate(table);
    }
    ~pointshell() { oncreated() = nullptr; }
    pointshell(const pointshell&) = delete;
    pointshell& operator=(const pointshell&) = delete;

    n_explorer_navigator* nav() const { return w.explorer->of_getnavigator(); }
    static QString describe(const historyentry& e, const explorerwindow& w)
    {
        return e.point ? e.point->menutext : w.label(e.handle);
    }
    QString list(const std::vector<historyentry>& entries) const
    {
        QStringList l;
        for (const historyentry& e : entries)
            l << describe(e, w);
        return l.join(QLatin1Char(','));
    }
    QString back() const { return list(nav()->of_getbackentries()); }
    QString forward() const { return list(nav()->of_getforwardentries()); }
    QString current() const { return describe(nav()->of_getcurrententry(), w); }
    // The module in front adds a point on order `order`.
    bool add(const QString& order)
    {
        u_explorer* m = w.explorer->of_getcurrentmodule();
        ZX_REQUIRE(m, "no module in front");
        return m->of_addhistorypoint({{QStringLiteral("order"), order}}, QStringLiteral("Order ") + order);
    }
    // Back and Forward enabled exactly while their lists hold entries.
    bool buttonsagree() const
    {
        return w.toolbar->of_isbuttonenabled(n_explorer::back_button) == (nav()->of_getbackcount() > 0) &&
               w.toolbar->of_isbuttonenabled(n_explorer::forward_button) == (nav()->of_getforwardcount() > 0);
    }
    void altleft() const
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
    }

    explorerwindow w;
    moduletable table;
    QStringList handed;
};

} // namespace

class test_historypoints : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    // Points through the toolbar buttons, their menus and Alt+Left.
    void stepsThroughPointsHandTheirState()
    {
        pointshell s("ABC");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QVERIFY(s.add(QStringLiteral("1")));
        QVERIFY(s.add(QStringLiteral("2")));
        QCOMPARE(s.current(), QStringLiteral("B › Order 2"));
        QCOMPARE(s.back(), QStringLiteral("B › Order 1,B,A"));
        QVERIFY(s.buttonsagree());

        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(s.handed, QStringList{QStringLiteral("2:1")});
        QCOMPARE(s.current(), QStringLiteral("B › Order 1"));
        QVERIFY(pressarrow(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(menutexts(openmenu()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        openmenu()->close();
        QVERIFY(pressarrow(s.w.toolbar, n_explorer::forward_button));
        QCOMPARE(menutexts(openmenu()), QStringList{QStringLiteral("B › Order 2")});
        openmenu()->close();

        // To the module's entry without a point: the module gets an empty state, its start.
        s.altleft();
        QCOMPARE(s.handed.last(), QStringLiteral("2:"));
        QCOMPARE(s.current(), QStringLiteral("B"));
        s.altleft();
        QCOMPARE(s.current(), QStringLiteral("A"));
        QCOMPARE(s.handed.size(), 2); // A plain entry of another item hands nothing
        QVERIFY(s.buttonsagree());

        QVERIFY(pressarrow(s.w.toolbar, n_explorer::forward_button));
        QMenu* menu = openmenu();
        QCOMPARE(menutexts(menu), (QStringList{QStringLiteral("B"), QStringLiteral("B › Order 1"),
                                               QStringLiteral("B › Order 2")}));
        QVERIFY(choosemenuentry(menu, 2));
        QCOMPARE(s.handed.last(), QStringLiteral("2:2"));
        QCOMPARE(s.current(), QStringLiteral("B › Order 2"));
        QCOMPARE(s.back(), QStringLiteral("B › Order 1,B,A"));
        QCOMPARE(s.forward(), QString());
        QCOMPARE(s.w.explorer->of_getcurrentmodule(), s.w.module(QStringLiteral("B")));
        QVERIFY(s.buttonsagree());
        QCOMPARE(inconsistency(s.w), QString());
    }

    // An ordinary selection after a point books the point as the place left.
    void leavingAPointBooksIt()
    {
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(s.add(QStringLiteral("7")));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QCOMPARE(s.back(), QStringLiteral("A › Order 7,A"));
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(s.handed, QStringList{QStringLiteral("1:7")});
        QCOMPARE(s.w.explorer->of_getcurrentmodule(), s.w.module(QStringLiteral("A")));
        QCOMPARE(s.forward(), QStringLiteral("B"));
    }

    // A module that refuses to be left keeps the user: the point is not reached, nothing handed.
    void refusedStepHandsNothing()
    {
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(s.add(QStringLiteral("7")));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        s.w.module(QStringLiteral("B"))->selectionchanginganswer = -1;
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(s.handed, QStringList());
        QCOMPARE(s.current(), QStringLiteral("B"));
        QCOMPARE(s.back(), QStringLiteral("A › Order 7,A"));
    }

    // A point whose module was closed opens the module again and hands the new one the state.
    void pointOfAClosedModuleReopensIt()
    {
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QVERIFY(s.add(QStringLiteral("5")));
        const QPointer<recordingmodule> first = s.w.module(QStringLiteral("B"));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(clicktabclosebutton(s.w.sheets, s.w.sheets->of_getindex(first)));
        QTRY_VERIFY(!first);
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        recordingmodule* again = s.w.module(QStringLiteral("B"));
        QVERIFY(again);
        QCOMPARE(s.w.explorer->of_getcurrentmodule(), again);
        QCOMPARE(s.handed, QStringList{QStringLiteral("2:5")});
        QCOMPARE(inconsistency(s.w), QString());
    }

    // A point on a node the refreshed table no longer has goes like any entry of it.
    void refreshDropsThePointsOfAGoneNode()
    {
        pointshell s("ABC");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(s.add(QStringLiteral("1")));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QVERIFY(s.add(QStringLiteral("2")));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("C"))));
        QCOMPARE(s.back(), QStringLiteral("B › Order 2,B,A › Order 1,A"));
        s.table.ds.deleterow(2); // B
        s.w.explorer->of_setmodules(s.table.ds);
        QCOMPARE(s.w.explorer->of_refreshmodules(), 1);
        QCOMPARE(s.back(), QStringLiteral("A › Order 1,A"));
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(s.handed, QStringList{QStringLiteral("1:1")});
        QVERIFY(s.buttonsagree());
    }

    // The list limit counts points like entries: the oldest go.
    void limitCountsPoints_data()
    {
        QTest::addColumn<int>("maxlist");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("back");
        QTest::newRow("within") << 10 << 2 << "A › Order 1,A";
        QTest::newRow("at the limit") << 3 << 3 << "A › Order 2,A › Order 1,A";
        QTest::newRow("over the limit") << 3 << 5 << "A › Order 4,A › Order 3,A › Order 2";
        QTest::newRow("limit 0") << 0 << 2 << "";
    }
    void limitCountsPoints()
    {
        QFETCH(int, maxlist);
        QFETCH(int, points);
        QFETCH(QString, back);
        pointshell s("AB");
        s.nav()->of_setmaxlist(maxlist);
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        for (int n = 1; n <= points; ++n)
            QVERIFY(s.add(QString::number(n)));
        QCOMPARE(s.back(), back);
        QCOMPARE(s.current(), QStringLiteral("A › Order %1").arg(points));
        QVERIFY(s.buttonsagree());
    }

    // The state's size, written as compact JSON, is bounded; a larger point is refused, once warned.
    void sizeLimit_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("added");
        QTest::newRow("well within") << -1000 << true;
        QTest::newRow("at the limit") << 0 << true;
        QTest::newRow("one byte over") << 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(int, extra);
        QFETCH(bool, added);
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        const int envelope = static_cast<int>(QByteArrayLiteral(R"({"s":""})").size());
        const QVariantMap state{{QStringLiteral("s"), QString(u_explorer::historypointlimit - envelope + extra, u'x')}};
        if (!added)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("module u_rec .*history point")));
        QCOMPARE(s.w.module(QStringLiteral("A"))->of_addhistorypoint(state, QStringLiteral("big")), added);
        QCOMPARE(s.nav()->of_getbackcount(), added ? 1 : 0);
        QCOMPARE(s.current(), added ? QStringLiteral("A › big") : QStringLiteral("A"));
    }

    // Only the module in front adds points; a closed one adds none.
    void onlyTheModuleInFrontAddsPoints()
    {
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QVERIFY(s.w.module(QStringLiteral("A"))->of_addhistorypoint({}, QStringLiteral("behind")));
        QCOMPARE(s.back(), QStringLiteral("A"));
        QCOMPARE(s.current(), QStringLiteral("B"));
        recordingmodule loose;
        QVERIFY(!loose.of_addhistorypoint({}, QStringLiteral("unopened")));
    }

    // A point added from inside the shell's own selection (the module's activation) is booked once
    // the selection is: after the entry it follows, never before it.
    void pointAddedDuringActivationFollowsTheSelection()
    {
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        const auto arm = oncreated();
        oncreated() = [&](recordingmodule& m) {
            arm(m);
            m.onactivate = [&s, m = &m] {
                if (m->nodeid() == 2 && s.nav()->of_getbackcount() == 0)
                    m->of_addhistorypoint({{QStringLiteral("order"), QStringLiteral("9")}}, QStringLiteral("Order 9"));
            };
        };
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QTRY_COMPARE(s.current(), QStringLiteral("B › Order 9"));
        QCOMPARE(s.back(), QStringLiteral("B,A"));
        QVERIFY(s.buttonsagree());
    }

    // A point that waits for the shell is booked only where its module stood when it asked. A
    // module found by its label serves the other row of that label too: the user clicks it, the
    // module adds a point while it is asked whether it may be left, and by the time the point
    // would be booked the module stands on the other row, which the point does not describe.
    void aPointIsNotBookedOnAnItemItsModuleMovedTo()
    {
        pointshell s("ABA");
        const int first = s.w.explorer->of_getitemofnode(1);
        const int other = s.w.explorer->of_getitemofnode(3);
        QVERIFY(clickitem(s.w.tree, first));
        recordingmodule* a = s.w.current();
        QVERIFY(a);
        a->misbehaveat = QStringLiteral("selectionchanging");
        a->misbehaviour = [a] {
            (void)a->of_addhistorypoint({{QStringLiteral("order"), QStringLiteral("5")}}, QStringLiteral("Order 5"));
        };
        QVERIFY(clickitem(s.w.tree, other));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(s.w.current(), a); // one module for both rows labelled A
        QCOMPARE(s.w.tree->of_selecteditem(), other);
        QCOMPARE(s.current(), QStringLiteral("A"));
        QVERIFY(!s.nav()->of_getcurrententry().point);
        QCOMPARE(s.back(), QStringLiteral("A"));
        QVERIFY(s.buttonsagree());
    }

    // Points are saved with the session: after a restart the menus list them and a step hands
    // their state to the module again.
    void pointsSurviveARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        pointshell s("AB");
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("B"))));
        QVERIFY(s.add(QStringLiteral("1")));
        QVERIFY(s.add(QStringLiteral("2")));
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        const QString back = s.back();
        const QString forward = s.forward();
        QCOMPARE(s.current(), QStringLiteral("B › Order 1"));
        {
            explorersession session(s.w.explorer.get(), path);
            QCOMPARE(session.of_save(), 1);
        }
        s.w.rebuild(); // gone unasked, as after a crash
        s.w.registerall();
        s.w.populate(s.table);
        explorersession session(s.w.explorer.get(), path);
        QCOMPARE(session.of_restore(), 1);
        QCOMPARE(s.back(), back);
        QCOMPARE(s.forward(), forward);
        QCOMPARE(s.current(), QStringLiteral("B › Order 1"));
        QVERIFY(s.buttonsagree());
        s.handed.clear();
        QVERIFY(pressarrow(s.w.toolbar, n_explorer::forward_button));
        QVERIFY(choosemenuentry(openmenu(), 0));
        QCOMPARE(s.handed, QStringList{QStringLiteral("2:2")});
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(s.handed.last(), QStringLiteral("2:"));
        QCOMPARE(s.current(), QStringLiteral("B"));
    }

    // The decoder keeps only points on entries the saved lists hold, of the right types, within the
    // size a module may add, one an entry; what it leaves out, it names.
    void savedPointsAreChecked_data()
    {
        const QVariantMap good{{QStringLiteral("list"), QStringLiteral("back")},
                               {QStringLiteral("at"), 1},
                               {QStringLiteral("text"), QStringLiteral("B › Order 1")},
                               {QStringLiteral("state"), QVariantMap{{QStringLiteral("order"), QStringLiteral("1")}}}};
        const auto with = [&](const QString& key, const QVariant& value) {
            QVariantMap m = good;
            m.insert(key, value);
            return QVariant(m);
        };
        QTest::addColumn<QVariantList>("points");
        QTest::addColumn<int>("kept");
        QTest::newRow("a good point") << QVariantList{good} << 1;
        QTest::newRow("the current entry") << QVariantList{with(QStringLiteral("list"), QStringLiteral("current")),
                                                           with(QStringLiteral("at"), 0)}
                                           << 1;
        QTest::newRow("past the list") << QVariantList{with(QStringLiteral("at"), 2)} << 0;
        QTest::newRow("negative place") << QVariantList{with(QStringLiteral("at"), -1)} << 0;
        QTest::newRow("fractional place") << QVariantList{with(QStringLiteral("at"), 0.5)} << 0;
        QTest::newRow("no such list") << QVariantList{with(QStringLiteral("list"), QStringLiteral("sideways"))} << 0;
        QTest::newRow("forward list is empty") << QVariantList{with(QStringLiteral("list"), QStringLiteral("forward"))}
                                               << 0;
        QTest::newRow("text not a string") << QVariantList{with(QStringLiteral("text"), 5)} << 0;
        QTest::newRow("state not a map") << QVariantList{with(QStringLiteral("state"), QStringLiteral("x"))} << 0;
        QTest::newRow("state over the limit")
            << QVariantList{with(QStringLiteral("state"),
                                 QVariantMap{{QStringLiteral("s"), QString(u_explorer::historypointlimit, u'x')}})}
            << 0;
        QTest::newRow("two on one entry") << QVariantList{good, good} << 1;
        QTest::newRow("not a map") << QVariantList{QStringLiteral("point")} << 0;
    }
    void savedPointsAreChecked()
    {
        QFETCH(QVariantList, points);
        QFETCH(int, kept);
        explorerstate st;
        st.selected = 2;
        st.back = {2, 1};
        QVariantMap map = st.of_tovariant();
        map.insert(QStringLiteral("points"), points);
        QString problem;
        const std::optional<explorerstate> read = explorerstate::of_decode(
            QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact), &problem);
        QVERIFY(read);
        QCOMPARE(static_cast<int>(read->points.size()), kept);
        QCOMPARE(problem.contains(QStringLiteral("points")), kept < points.size());
        // What was kept is written back as it was read.
        QCOMPARE(explorerstate::of_decode(read->of_encode()), read);
    }
};

ZEMEXP_TEST_MAIN(test_historypoints)
#include "test_historypoints.moc"

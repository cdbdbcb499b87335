#include "explorerfixture.h"

#include <zemexp/core/moduleregistry.h>
#include <zemexp/data/tablebuilder.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer_invalid.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>

using namespace zemexp;
using namespace zemexp::test;

namespace {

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
    QObject::connect(e, &n_explorer::currentmodulechanged, e,
                     [pw](u_explorer* m) { eventlog() << QStringLiteral("current:") + labelof(*pw, m); });
    QObject::connect(e, &n_explorer::moduleopened, e, [](u_explorer* m, const QString& c, const QString& t) {
        eventlog() << QStringLiteral("opened:%1/%2/%3").arg(c, t, m ? QStringLiteral("live") : QStringLiteral("gone"));
    });
    QObject::connect(e, &n_explorer::moduleclosed, e, [](const QString& c, double node) {
        eventlog() << QStringLiteral("closed:%1@%2").arg(c).arg(node);
    });
    QObject::connect(e, &n_explorer::modechanged, e, [pw](u_explorer* m, cmode mode) {
        eventlog() << QStringLiteral("mode:%1=%2").arg(labelof(*pw, m)).arg(static_cast<int>(mode));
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

// A container the tab strip can hold that is no module.
class notamodule : public u_base_container {
public:
    using u_base_container::u_base_container;
};

// Home and one node of class `classname`, built through the table builder.
bool buildtable(n_svc_ds& ds, const QString& classname)
{
    tablebuilder b(ds);
    ZX_REQUIRE(b.of_addrow({{QStringLiteral("node"), 1},
                            {QStringLiteral("displaytext"), QStringLiteral("Home")},
                            {QStringLiteral("classname"), QStringLiteral("u_rec")},
                            {QStringLiteral("sortorder"), 1}}) == 1,
               qPrintable(b.of_lasterror()));
    ZX_REQUIRE(b.of_addrow({{QStringLiteral("node"), 2},
                            {QStringLiteral("displaytext"), QStringLiteral("Set up")},
                            {QStringLiteral("classname"), classname},
                            {QStringLiteral("sortorder"), 2.0}}) == 2,
               qPrintable(b.of_lasterror()));
    return true;
}

// A module the user edits: typing marks it modified, Save makes it clean; it cannot simply close
// while modified. The node id it was registered with is kept as its initialize event saw it.
class u_notes : public u_explorer {
    Q_OBJECT
public:
    explicit u_notes(QWidget* parent = nullptr) : u_explorer(parent), edit(new QLineEdit(this)), save(new QPushButton(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(save);
        connect(edit, &QLineEdit::textEdited, this, [this] { of_setmodified(true); });
        connect(save, &QPushButton::clicked, this, [this] { of_setmodified(false); });
    }
    void ke_explorer_initialize() override { initializednode = of_getnodeid(); }
    bool ke_canclose() override { return !of_ismodified(); }

    QLineEdit* edit;
    QPushButton* save;
    nodeidtype initializednode = -1;
};

// A node id as text with every digit a double holds: QCOMPARE on doubles is fuzzy, and 2^53 - 1
// would pass for 2^53.
QString exact(nodeidtype id)
{
    return QString::number(id, 'g', 17);
}

// Home (node 1, a recording module), then each of `rows` as a top-level node: label, node id, class.
bool buildnodes(n_svc_ds& ds, const std::vector<std::tuple<QString, nodeidtype, QString>>& rows,
                nodeidtype childof = 0)
{
    ds.of_setdataobject(QStringLiteral("explorer_tree"));
    tablebuilder b(ds);
    ZX_REQUIRE(b.of_addrow({{QStringLiteral("node"), 1},
                            {QStringLiteral("displaytext"), QStringLiteral("Home")},
                            {QStringLiteral("classname"), QStringLiteral("u_rec")},
                            {QStringLiteral("sortorder"), 0}}) > 0,
               qPrintable(b.of_lasterror()));
    int order = 1;
    for (const auto& [label, node, classname] : rows) {
        ZX_REQUIRE(b.of_addrow({{QStringLiteral("node"), node},
                                {QStringLiteral("displaytext"), label},
                                {QStringLiteral("classname"), classname},
                                {QStringLiteral("sortorder"), order++}}) > 0,
                   qPrintable(b.of_lasterror()));
    }
    if (childof != 0) {
        ZX_REQUIRE(b.of_addrow({{QStringLiteral("parentnode"), childof},
                                {QStringLiteral("node"), 2},
                                {QStringLiteral("displaytext"), QStringLiteral("Child")},
                                {QStringLiteral("classname"), QStringLiteral("u_rec")}}) > 0,
                   qPrintable(b.of_lasterror()));
    }
    return true;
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

        // The last tab, through Close Module: none is current any more; closing is no step through
        // the history, which stays as it was.
        eventlog().clear();
        QVERIFY(clickbutton(w.toolbar, n_explorer::close_button));
        QCOMPARE(signalsonly().join(QLatin1Char(' ')), QStringLiteral("current:none closed:u_rec@1"));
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
        w.explorer->of_setmode(home, 2);           // older code passes the number
        w.explorer->of_setmode(home, cmode::normal);
        QCOMPARE(signalsonly(), QStringList({QStringLiteral("mode:Home=1"), QStringLiteral("mode:Home=2"),
                                             QStringLiteral("mode:Home=0")}));
        QSignalSpy spy(w.explorer.get(), &n_explorer::modechanged); // the mode's type is known to Qt
        w.explorer->of_setmode(home, cmode::iserror);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).value<cmode>(), cmode::iserror);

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

    void factoryconfiguresbeforeinitialize()
    {
        registerModule<recordingmodule>(QStringLiteral("u_configured"), [](recordingmodule& m) {
            m.statustext = QStringLiteral("Configured");
            eventlog() << QStringLiteral("configured");
        });
        explorerwindow w;
        w.registerall();
        n_svc_ds table;
        table.of_setdataobject(QStringLiteral("explorer_tree"));
        QVERIFY(buildtable(table, QStringLiteral("u_configured")));
        w.explorer->of_setmodules(table);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        eventlog().clear();
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Set up"))));
        QVERIFY(at(QStringLiteral("configured")) >= 0);
        QVERIFY(at(QStringLiteral("configured")) < at(QStringLiteral("initialize@2")));
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("Configured"));
        QCOMPARE(w.explorer->opened.last(), QStringLiteral("u_configured/Set up"));
    }

    void failedfactoryopensplaceholder_data()
    {
        QTest::addColumn<bool>("makesawidget");
        QTest::newRow("nullptr") << false;
        QTest::newRow("not a module") << true;
    }

    void failedfactoryopensplaceholder()
    {
        QFETCH(bool, makesawidget);
        QPointer<u_base_container> made;
        moduleregistry::of_register(QStringLiteral("u_broken"), [&](QWidget* parent) -> u_base_container* {
            return makesawidget ? (made = new notamodule(parent)).data() : nullptr;
        });
        explorerwindow w;
        w.registerall();
        n_svc_ds table;
        table.of_setdataobject(QStringLiteral("explorer_tree"));
        QVERIFY(buildtable(table, QStringLiteral("u_broken")));
        w.explorer->of_setmodules(table);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        w.explorer->opened.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("u_broken.*placeholder")));
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Set up"))));
        QVERIFY(qobject_cast<u_explorer_invalid*>(w.explorer->of_getcurrentmodule()));
        QCOMPARE(w.sheets->of_gettabcount(), 2);
        QCOMPARE(w.explorer->opened, QStringList()); // as for a missing class: no opened event
        QVERIFY(!made);                              // the stray widget did not stay behind in the strip
        QCOMPARE(inconsistency(w), QString());
    }

    void tablebuilderrefusesbadrows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown column") << QStringLiteral("lable") << QVariant(QStringLiteral("Home"))
                                        << QStringLiteral("unknown column \"lable\"");
        QTest::newRow("text for a number") << QStringLiteral("sortorder") << QVariant(QStringLiteral("2"))
                                           << QStringLiteral("column \"sortorder\" takes a number");
        QTest::newRow("number for a text")
            << QStringLiteral("classname") << QVariant(7) << QStringLiteral("column \"classname\" takes a text");
        QTest::newRow("too long") << QStringLiteral("tabtext") << QVariant(QString(257, QLatin1Char('x')))
                                  << QStringLiteral("column \"tabtext\" holds at most 256 characters");
        QTest::newRow("not finite") << QStringLiteral("sortorder") << QVariant(qInf())
                                    << QStringLiteral("column \"sortorder\" takes a number");
        QTest::newRow("given twice") << QStringLiteral("node") << QVariant(3)
                                     << QStringLiteral("column \"node\" given twice");
    }

    void tablebuilderrefusesbadrows()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        n_svc_ds table;
        table.of_setdataobject(QStringLiteral("explorer_tree"));
        tablebuilder b(table);
        QCOMPARE(b.of_addrow({{"node", 1}, {"displaytext", "Home"}}), 1); // plain literals, as a host writes them
        QCOMPARE(table.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Home"));
        QVERIFY(b.of_lasterror().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
        // The bad value comes last, so a row half-filled before the check would show.
        QCOMPARE(b.of_addrow(
                     {{QStringLiteral("node"), 2}, {QStringLiteral("displaytext"), QStringLiteral("B")}, {column, value}}),
                 -1);
        QVERIFY2(b.of_lasterror().contains(message), qPrintable(b.of_lasterror()));
        QVERIFY(b.of_lasterror().contains(QLatin1String("row not added")));
        QCOMPARE(table.rowcount(), 1);
        // A good row after a refused one is added as usual; null fits any column.
        QCOMPARE(b.of_addrow({{QStringLiteral("node"), 3}, {QStringLiteral("sortorder"), QVariant()}}), 2);
        QCOMPARE(table.getitemnumber(2, QStringLiteral("node")), std::optional<double>(3.0));
    }

    void settingsbyname()
    {
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(threemodules()), 1);
        // Up at a top-level item: off by default, on once the setting is written by name.
        QVERIFY(!w.toolbar->of_getbutton(n_explorer::up_button)->isEnabled());
        QVERIFY(w.explorer->setProperty("disableupattoplevel", false));
        QVERIFY(w.toolbar->of_getbutton(n_explorer::up_button)->isEnabled());
        QCOMPARE(w.explorer->property("disableupattoplevel").toBool(), false);
        // The tab limit written by name holds against the next click.
        QVERIFY(w.sheets->setProperty("maxtabs", 1));
        QCOMPARE(w.sheets->maxtabs(), 1);
        prompts().requests.clear();
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("A"))));
        QCOMPARE(prompts().requests.size(), size_t(1));
        QCOMPARE(w.sheets->of_gettabcount(), 1);
        QVERIFY(w.sheets->setProperty("closethroughexplorer", false));
        QVERIFY(!w.sheets->closethroughexplorer);
        QVERIFY(w.explorer->setProperty("shortcutsenabled", false));
        QVERIFY(!w.explorer->of_shortcutsenabled());
    }

    void modifiedmarksthemodule()
    {
        registerModule<u_notes>(QStringLiteral("u_notes"));
        explorerwindow w;
        w.registerall();
        n_svc_ds table;
        QVERIFY(buildnodes(table, {{QStringLiteral("Notes"), 5, QStringLiteral("u_notes")}}));
        w.explorer->of_setmodules(table);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Notes"))));
        auto* notes = qobject_cast<u_notes*>(w.explorer->of_getcurrentmodule());
        QVERIFY(notes);
        const int item = w.handle(QStringLiteral("Notes"));
        const int tab = w.sheets->of_getindex(notes);
        QSignalSpy state(w.explorer.get(), &n_explorer::statechanged);
        QSignalSpy modes(w.explorer.get(), &n_explorer::modechanged);
        auto marked = [&] {
            return std::tuple(w.label(item), w.sheets->of_istabmodified(tab),
                              w.toolbar->of_isbuttonenabled(n_explorer::close_button), w.title->of_isglyphshown());
        };
        QCOMPARE(marked(), std::tuple(QStringLiteral("Notes"), false, true, true));

        // The user types: the first key marks the module, and every key is worth saving.
        notes->edit->setFocus();
        QTest::keyClick(notes->edit, Qt::Key_A);
        QCOMPARE(marked(), std::tuple(QStringLiteral("Notes (*)"), true, false, false));
        QVERIFY(notes->of_ismodified());
        const qsizetype afterfirst = state.count();
        QVERIFY(afterfirst > 0);
        QTest::keyClick(notes->edit, Qt::Key_B);
        QVERIFY(state.count() > afterfirst);
        QCOMPARE(marked(), std::tuple(QStringLiteral("Notes (*)"), true, false, false));

        // Save: clean again, and Close Module and the glyph may close it.
        const qsizetype beforesave = state.count();
        QTest::mouseClick(notes->save, Qt::LeftButton);
        QCOMPARE(marked(), std::tuple(QStringLiteral("Notes"), false, true, true));
        QVERIFY(!notes->of_ismodified());
        QVERIFY(state.count() > beforesave);
        QTRY_COMPARE(modes.count(), 2); // edit, then normal: once per change, not per key
        QCOMPARE(modes.at(0).at(1).value<cmode>(), cmode::edit);
        QCOMPARE(modes.at(1).at(1).value<cmode>(), cmode::normal);

        // A module behind another is marked too, but the close controls are the front module's.
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
        notes->of_setmodified(true);
        QCOMPARE(w.label(item), QStringLiteral("Notes (*)"));
        QVERIFY(w.sheets->of_istabmodified(tab));
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(w.title->of_isglyphshown());
        // Brought forward, it cannot simply close.
        QVERIFY(clicktab(w.sheets, tab));
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QCOMPARE(inconsistency(w), QString());
    }

    void nodeidsroundtrip_data()
    {
        QTest::addColumn<nodeidtype>("node");
        QTest::addColumn<int>("asint"); // what nodeid() gives
        QTest::newRow("small") << nodeidtype(7) << 7;
        QTest::newRow("past int") << nodeidtype(2147483648.0) << 0;
        QTest::newRow("unsigned 32-bit") << nodeidtype(4294967295.0) << 0;
        QTest::newRow("2^53") << maxexactnodeid << 0;
        QTest::newRow("fraction") << nodeidtype(1.5) << 1;
    }

    void nodeidsroundtrip()
    {
        QFETCH(nodeidtype, node);
        QFETCH(int, asint);
        registerModule<u_notes>(QStringLiteral("u_notes"));
        explorerwindow w;
        w.registerall();
        n_svc_ds table;
        // Its neighbour one below is a different node wherever doubles are exact.
        QVERIFY(buildnodes(table,
                           {{QStringLiteral("Target"), node, QStringLiteral("u_notes")},
                            {QStringLiteral("Neighbour"), node - 1, QStringLiteral("u_rec")}},
                           node));
        w.explorer->of_setmodules(table);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        const int item = w.handle(QStringLiteral("Target"));
        QVERIFY(item > 0);
        QCOMPARE(w.explorer->of_getitemofnode(node), item);
        QCOMPARE(w.explorer->of_getnodeofitem(item), std::optional<nodeidtype>(node));
        QCOMPARE(w.explorer->of_getclassnamefromnode(node), QStringLiteral("u_notes"));
        QCOMPARE(w.explorer->of_getchilditems(item), std::vector<int>{w.handle(QStringLiteral("Child"))});

        // Selected by the user: the module is registered with its exact id.
        QSignalSpy current(w.explorer.get(), &n_explorer::currentmodulechanged);
        QVERIFY(clickitem(w.tree, item));
        auto* m = qobject_cast<u_notes*>(w.explorer->of_getcurrentmodule());
        QVERIFY(m);
        QCOMPARE(exact(m->initializednode), exact(node));
        QCOMPARE(exact(m->of_getnodeid()), exact(node));
        QCOMPARE(m->nodeid(), asint);
        QCOMPARE(w.explorer->of_getmoduleofnode(node), m);
        QVERIFY(w.explorer->of_getmoduleofnode(node - 1) != m);
        QTRY_COMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).value<u_explorer*>(), m);
        const str_module* slot = w.explorer->of_getslot(w.explorer->of_getobjectindex(m));
        QCOMPARE(slot->node, std::optional<nodeidtype>(node));

        // A refresh with the same table keeps the module on its node.
        w.explorer->of_setmodules(table);
        QCOMPARE(w.explorer->of_refreshmodules(), 1);
        QCOMPARE(w.explorer->of_getmoduleofnode(node), m);
        QCOMPARE(w.explorer->of_getnodeofitem(w.tree->of_selecteditem()), std::optional<nodeidtype>(node));

        // Closed with the tab's close button: the signal names the node exactly.
        QSignalSpy closed(w.explorer.get(), &n_explorer::moduleclosed);
        QVERIFY(clicktabclosebutton(w.sheets, w.sheets->of_getindex(m)));
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("u_notes"));
        QCOMPARE(exact(closed.at(0).at(1).value<nodeidtype>()), exact(node));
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

/*
 * Puts the explorer through module tables with broken data and through modules that misbehave
 * inside their own events, then checks that it still works. A table case fills a table through a
 * builder, populates a window from it, opens the chosen row by mouse or keyboard, and walks Back,
 * Forward and closing. A module case registers a factory whose first module strikes once in a
 * named event, triggers that event with clicks, and compares tabs and selection with the expected
 * outcome. Posted events have to be drained between a click and the later checks, because some of
 * the misbehaviour takes effect in the event loop.
 */
#include "explorerfixture.h"

#include <zemexp/controller/explorer_tree.h>
#include <zemexp/data/dataobjectregistry.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/modules/u_explorer_invalid.h>

#include <QRegularExpression>

#include <map>
#include <stdexcept>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// The module table's columns without length limits, so that very long labels can be tried.
n_svc_ds& hostiletable()
{
    // A function-local static runs the registration on the first call and not again, although each
    // data row asks for a new table. The definition is a changed copy under its own name, so the
    // explorer's own definition keeps its length limits.
    static bool registered = [] {
        tabledefinition def = explorer_tree::of_definition();
        def.name = QStringLiteral("hostile_tree");
        for (columndef& c : def.columns)
            c.maxlength = 0;
        return dataobjectregistry::of_register(def);
    }();
    Q_UNUSED(registered);
    // The table is allocated here and handed out by reference, so the caller has to take ownership
    // of its address; hostileTables() does so with a unique_ptr.
    auto* ds = new n_svc_ds;
    ds->of_setdataobject(QStringLiteral("hostile_tree"));
    return *ds;
}

// Values are passed as QVariant so that a case can store whatever it likes in a column. The row
// number returned is the one insertrow() gave, which a builder passes on when this row is the one
// to open. Without a class name the row gets "u_rec", which opens as a normal module rather than a
// placeholder.
int addrow(n_svc_ds& ds, const QVariant& parent, const QVariant& node, const QVariant& label,
           const QVariant& classname = QStringLiteral("u_rec"))
{
    const int r = ds.insertrow();
    ds.setitem(r, QStringLiteral("parentnode"), parent);
    ds.setitem(r, QStringLiteral("node"), node);
    ds.setitem(r, QStringLiteral("displaytext"), label);
    ds.setitem(r, QStringLiteral("classname"), classname);
    return r;
}

using builder = std::function<int(n_svc_ds&)>; // fills the table, returns the row to open

// A module that misbehaves in one event the way host code might: throws, deletes itself now or
// later, closes itself through the controller, or selects or reopens an item from inside.
class hostilemodule : public recordingmodule {
    Q_OBJECT
public:
    using recordingmodule::recordingmodule;
    QString event;  // the event to misbehave in
    QString how;    // throw, delete, deletelater, close, select, reopen
    int target = 0; // the item selected or reopened
    // Cleared by the first strike. The factory in misbehavingModules() overrides this default: for
    // the two late events the module starts unarmed and the test arms it just before the deciding
    // click.
    bool armed = true;

    // In this and the following overrides the base class runs first, so the event is recorded
    // before misbehave() can throw or destroy the object. Nothing after misbehave() may touch a
    // member, since "delete" has already freed the module by then.
    void ke_postopen() override
    {
        recordingmodule::ke_postopen();
        misbehave("postopen");
    }
    void ke_explorer_initialize() override
    {
        recordingmodule::ke_explorer_initialize();
        misbehave("initialize");
    }
    void ke_explorer_activate() override
    {
        recordingmodule::ke_explorer_activate();
        misbehave("activate");
    }
    int ke_explorer_selectionchanging() override
    {
        // The answer is kept in a local variable because the object may no longer exist when the
        // function returns it. A throw discards the answer altogether, so the caller has to decide
        // on its own what a failed question means.
        const int answer = recordingmodule::ke_explorer_selectionchanging();
        misbehave("selectionchanging");
        return answer;
    }
    int ke_explorer_closequery() override
    {
        const int answer = recordingmodule::ke_explorer_closequery();
        misbehave("closequery");
        return answer;
    }
    bool ke_canclose() override
    {
        const bool answer = recordingmodule::ke_canclose();
        misbehave("canclose");
        return answer;
    }
    QString ke_overridetitle() override
    {
        // A QString held on the stack stays valid after "delete this", so the caller still
        // receives a proper title although the module is gone.
        QString answer = recordingmodule::ke_overridetitle();
        misbehave("overridetitle");
        return answer;
    }
    QString ke_getstatustext() override
    {
        QString answer = recordingmodule::ke_getstatustext();
        misbehave("getstatustext");
        return answer;
    }

private:
    // Runs one action if the module is armed and the named event is the chosen one, otherwise does
    // nothing. With event "activate" and how "close", for instance, the calls for "postopen" and
    // "initialize" pass straight through and the one for "activate" asks the explorer to close
    // this module.
    void misbehave(const char* now)
    {
        if (!armed || event != QLatin1String(now))
            return;
        armed = false; // once: the shell must cope with it, not loop on it
        // Fetched while the object is still whole. The close, select and reopen actions are
        // skipped when there is no explorer, so they then do nothing.
        n_explorer* e = of_getexplorer();
        if (how == QLatin1String("throw"))
            throw std::runtime_error("hostile");
        if (how == QLatin1String("delete"))
            delete this;
        else if (how == QLatin1String("deletelater"))
            deleteLater();
        else if (how == QLatin1String("close") && e)
            e->of_closemodule(this);
        else if (how == QLatin1String("select") && e)
            e->of_getexplorertreeview()->selectitem(target);
        else if (how == QLatin1String("reopen") && e)
            e->of_openmodule(target);
    }
};

// As the event loop would: queued calls, then deferred deletions.
void settle()
{
    // The first pass delivers queued calls, which may themselves ask for deletions. Deferred
    // deletions have to be requested by type, because a plain sendPostedEvents() does not carry
    // them out when no event loop is running. The last pass delivers what the destructors posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Lets a builder travel in a QVariant, which QTest needs for a data column of this type. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace,
// and before the first use as a column.
Q_DECLARE_METATYPE(builder)

class test_hostile : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void hostileTables_data()
    {
        QTest::addColumn<builder>("build");
        QTest::addColumn<bool>("placeholder");
        // Node 1 hangs under 3, 2 under 1 and 3 under 2, so no row starts from the root 0. A walk
        // down from the root would find none of them, and a walk up from one of them would never
        // end.
        QTest::newRow("parent cycle") << builder([](n_svc_ds& ds) {
            addrow(ds, 3.0, 1.0, QStringLiteral("A"));
            addrow(ds, 1.0, 2.0, QStringLiteral("B"));
            return addrow(ds, 2.0, 3.0, QStringLiteral("C"));
        }) << false;
        // Parent 99 is the node of no row, yet the orphan is the row to be opened and must have an
        // item.
        QTest::newRow("orphans") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("A"));
            return addrow(ds, 99.0, 2.0, QStringLiteral("Orphan"));
        }) << false;
        // Two rows claim node 1, so the child's parent is ambiguous. The second one names a class
        // that is not registered, but the child itself is a "u_rec" and must open normally.
        QTest::newRow("repeated node ids") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("A"));
            addrow(ds, 0.0, 1.0, QStringLiteral("A again"), QStringLiteral("u_missing"));
            return addrow(ds, 1.0, 2.0, QStringLiteral("Child"));
        }) << false;
        // Each row is the parent of the next, which would exhaust the stack if the tree were built
        // or walked by deep recursion.
        QTest::newRow("10,000-deep chain") << builder([](n_svc_ds& ds) {
            int r = 0;
            for (int i = 1; i <= 10000; ++i)
                r = addrow(ds, double(i - 1), double(i), QStringLiteral("Level %1").arg(i));
            return r;
        }) << false;
        QTest::newRow("100,000 siblings") << builder([](n_svc_ds& ds) {
            int r = 0;
            for (int i = 1; i <= 100000; ++i)
                r = addrow(ds, 0.0, double(i), QStringLiteral("Sibling %1").arg(i));
            return r;
        }) << false;
        QTest::newRow("empty and very long labels") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral(""));
            return addrow(ds, 0.0, 2.0, QString(10000, u'w'));
        }) << false;
        // The loop counts columns from 1 to columncount() and so also clears the class name. That
        // leaves nothing to create a module from, hence the placeholder.
        QTest::newRow("nulls in every column") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("Home"));
            const int r = ds.insertrow();
            for (int c = 1; c <= ds.columncount(); ++c)
                ds.setitem(r, c, QVariant());
            return r;
        }) << true;
        // The last row is the one opened. Its class name mixes accented, Chinese and emoji
        // characters with trailing white space, and the placeholder must show it unchanged.
        QTest::newRow("odd class names") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("Home"));
            addrow(ds, 0.0, 2.0, QStringLiteral("Path"), QStringLiteral("../../etc/passwd"));
            addrow(ds, 0.0, 3.0, QStringLiteral("Quote"), QStringLiteral("u_x'; drop table modules; --"));
            return addrow(ds, 0.0, 4.0, QStringLiteral("Unicode"), QStringLiteral("u_\u00e9\u4e2d\U0001F600 \t"));
        }) << true;
        // A double cannot hold 9007199254740993 and stores 9007199254740992 instead. The last
        // row's parent, -2 to the power 63, matches no node, and its own node 2.9 would become 2
        // if ids were cut to whole numbers.
        QTest::newRow("huge, negative and fractional node ids") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1e308, QStringLiteral("Huge"));
            addrow(ds, 1e308, -1.5, QStringLiteral("Fraction"));
            addrow(ds, -1.5, 9007199254740993.0, QStringLiteral("Beyond 53 bits"));
            return addrow(ds, -9223372036854775808.0, 2.9, QStringLiteral("Most negative parent"));
        }) << false;
        QTest::newRow("pictures that do not exist") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("Home"));
            const int r = addrow(ds, 0.0, 2.0, QStringLiteral("Pictured"));
            ds.setitem(r, QStringLiteral("pictureindex"), QStringLiteral("NO_SUCH_IMAGE"));
            ds.setitem(r, QStringLiteral("selectedpictureindex"), QStringLiteral("99999"));
            return r;
        }) << false;
    }
    void hostileTables()
    {
        QFETCH(builder, build);
        QFETCH(bool, placeholder);
        n_svc_ds& ds = hostiletable();
        // Takes ownership before anything can fail. It is declared ahead of the window, so on
        // every way out the window is destroyed first and the table it was given last.
        const std::unique_ptr<n_svc_ds> owner(&ds);
        const int target = build(ds);
        explorerwindow w;
        w.registerall();
        w.explorer->of_setmodules(ds);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QCOMPARE(w.tree->of_count(), ds.rowcount()); // exactly one item per row
        int handle = 0;
        // Handles are taken to run without gaps from the first one. The target is recognised by
        // the row id kept in the item's Data, not by its position, because the order of the items
        // need not be that of the rows. The search ends at the first match, and 0 means not found.
        for (int h = w.tree->of_firsthandle(); h < w.tree->of_firsthandle() + w.tree->of_count() && !handle; ++h) {
            treeviewitem item;
            w.tree->getitem(h, item);
            if (item.Data == ds.getrowidfromrow(target))
                handle = h;
        }
        QVERIFY(handle > 0);
        // The item has to be scrolled into view first, since a click needs a rectangle inside the
        // viewport.
        w.tree->scrollTo(w.tree->of_index(handle));
        if (w.tree->visualRect(w.tree->of_index(handle)).isValid())
            QVERIFY(clickitem(w.tree, handle));
        else
            keyontree(w.tree, Qt::Key_End); // far beyond the view's width: the keyboard still gets there
        QCOMPARE(w.tree->of_selecteditem(), handle);
        u_explorer* opened = w.explorer->of_getcurrentmodule();
        QVERIFY(opened);
        // The cast yields null for a normal module, so this one comparison covers both the rows
        // that need a placeholder and those that must not get one.
        QCOMPARE(qobject_cast<u_explorer_invalid*>(opened) != nullptr, placeholder);
        if (auto* p = qobject_cast<u_explorer_invalid*>(opened))
            QCOMPARE(p->st_classname->text(), ds.getitemstring(target, QStringLiteral("classname")));
        // Still usable: Back, another item, closing.
        QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
        QCOMPARE(w.tree->of_selecteditem(), w.tree->of_firsthandle());
        QVERIFY(clickbutton(w.toolbar, n_explorer::forward_button));
        QCOMPARE(w.tree->of_selecteditem(), handle);
        QCOMPARE(w.explorer->ke_closeallmodules(), 1);
        QCOMPARE(w.explorer->of_cleanup(), 1);
        QCOMPARE(w.sheets->of_gettabcount(), 0);
    }

    // Crosses each event with each way to misbehave, which gives 8 times 6, or 48 rows that check
    // consistency alone. The named rows after them repeat some of these pairs with exact results.
    void misbehavingModules_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tabs");      // tabs open afterwards; -1: not checked
        QTest::addColumn<QString>("front"); // the item selected afterwards; "": not checked
        // Home is open; the hostile module "Hostile" is opened (and, for the last two events, left
        // for "Other" or closed with Close Module).
        const QStringList opening{QStringLiteral("postopen"),          QStringLiteral("initialize"),
                                  QStringLiteral("activate"),          QStringLiteral("overridetitle"),
                                  QStringLiteral("canclose"),          QStringLiteral("getstatustext"),
                                  QStringLiteral("selectionchanging"), QStringLiteral("closequery")};
        const QStringList hows{QStringLiteral("throw"), QStringLiteral("delete"), QStringLiteral("deletelater"),
                               QStringLiteral("close"), QStringLiteral("select"), QStringLiteral("reopen")};
        for (const QString& e : opening) {
            for (const QString& h : hows)
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + h)) << e << h << -1 << QString();
        }
        // The outcomes that matter most, checked exactly.
        QTest::newRow("a throwing open is a failed open") << "postopen"
                                                          << "throw" << 1 << "Home";
        QTest::newRow("a throwing initialization is a failed open") << "initialize"
                                                                    << "throw" << 1 << "Home";
        QTest::newRow("a module deleted while opening was not opened") << "postopen"
                                                                       << "delete" << 1 << "Home";
        QTest::newRow("a throwing activation still activates") << "activate"
                                                               << "throw" << 2 << "Hostile";
        QTest::newRow("a module deleted in its activation") << "activate"
                                                            << "delete" << 1 << "Home";
        QTest::newRow("a module closing itself in its activation") << "activate"
                                                                   << "close" << 1 << "Home";
        QTest::newRow("a throwing veto refuses") << "selectionchanging"
                                                 << "throw" << 2 << "Hostile";
        QTest::newRow("a throwing close question refuses") << "closequery"
                                                           << "throw" << 2 << "Hostile";
        QTest::newRow("reopening from its opening finds the same module") << "postopen"
                                                                          << "reopen" << 2 << "Hostile";
        QTest::newRow("reopening from its initialization finds the same module") << "initialize"
                                                                                 << "reopen" << 2 << "Hostile";
        // Three tabs: Home, Hostile and the "Other" that was selected from inside the activation.
        // Hostile's own opening has to be completed first, otherwise its tab would be missing.
        QTest::newRow("a selection from inside runs after the current one") << "activate"
                                                                            << "select" << 3 << "Other";
    }
    void misbehavingModules()
    {
        QFETCH(QString, event);
        QFETCH(QString, how);
        QFETCH(int, tabs);
        QFETCH(QString, front);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Hostile"), QStringLiteral("u_hostile"), 2.0);
        t.add(0, 3, QStringLiteral("Other"), QStringLiteral("u_rec"), 3.0);
        int hostileitem = 0;
        int otheritem = 0;
        // True for the events that strike while the module is being opened. The other two need a
        // module that is already open, so they take a second click.
        const bool early = event != QLatin1String("selectionchanging") && event != QLatin1String("closequery");
        // A QPointer turns null by itself when the module is destroyed, so the test never holds a
        // dangling pointer to a module that deleted itself.
        QPointer<hostilemodule> made;
        int created = 0;
        // The factory refers to local variables of this function, so each data row registers it
        // anew. That also lets it see the item handles, which are still 0 here and are filled in
        // after populate().
        moduleregistry::of_register(QStringLiteral("u_hostile"), [&](QWidget* parent) {
            auto* m = new hostilemodule(parent);
            m->event = event;
            m->how = how;
            // For a late event the && stops early and the module starts unarmed. For an early one
            // the first module made is armed and later ones are not, so opening the item again
            // after a failed attempt can succeed.
            m->armed = early && created++ == 0; // only the first one misbehaves
            m->target = how == QLatin1String("reopen") ? hostileitem : otheritem;
            made = m;
            return m;
        });
        w.populate(t);
        hostileitem = w.handle(QStringLiteral("Hostile"));
        otheritem = w.handle(QStringLiteral("Other"));
        // Has to be announced before the click that provokes it. QTest also fails if the message
        // never comes, so this proves that the exception was caught and logged.
        if (how == QLatin1String("throw"))
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("threw from ke_.*: hostile")));
        QVERIFY(clickitem(w.tree, hostileitem));
        if (!early) {
            QVERIFY(made);
            made->target = how == QLatin1String("reopen") ? hostileitem : otheritem;
            made->armed = true;
            if (event == QLatin1String("selectionchanging"))
                QVERIFY(clickitem(w.tree, otheritem));
            else
                QVERIFY(clickbutton(w.toolbar, n_explorer::close_button));
        }
        // Checked once straight after the click and once after the event loop's work, because a
        // deferred deletion changes the state only in settle().
        QCOMPARE(inconsistency(w), QString());
        settle();
        QCOMPARE(inconsistency(w), QString());
        if (tabs >= 0)
            QCOMPARE(w.sheets->of_gettabcount(), tabs);
        if (!front.isEmpty())
            QCOMPARE(w.tree->of_selecteditem(), w.handle(front));
        // Still usable, and never more than one module for the hostile item.
        for (const QString& label : {QStringLiteral("Home"), QStringLiteral("Hostile"), QStringLiteral("Other")}) {
            QVERIFY(clickitem(w.tree, w.handle(label)));
            settle();
            QCOMPARE(inconsistency(w), QString());
        }
        // At most one tab for each of the three items; a second module for "Hostile" would make
        // four. The module stays armed until its event comes, so one that the first click did not
        // raise may still strike in the loop above and cost a tab.
        QVERIFY(w.sheets->of_gettabcount() <= 3);
        QCOMPARE(w.explorer->of_cleanup(), 1);
        settle();
        QCOMPARE(inconsistency(w), QString());
    }
};

// The .moc file is included below because classes with Q_OBJECT are defined in this source file
// itself and not in a header.
ZEMEXP_TEST_MAIN(test_hostile)
#include "test_hostile.moc"

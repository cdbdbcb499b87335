#include "explorerfixture.h"

#include <zemexp/panes/explorerwindow.h>

#include <QFile>
#include <QTemporaryDir>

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

int handleof(const u_tv_explorer* tree, const QString& label)
{
    const int first = tree->of_firsthandle();
    for (int h = first; h < first + tree->of_count(); ++h) {
        treeviewitem item;
        tree->getitem(h, item);
        if (item.Label == label)
            return h;
    }
    return 0;
}

QString writefile(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

} // namespace

class test_actions : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void viewLaysOutAndRegistersThePanes()
    {
        explorerview view;
        QCOMPARE(view.of_setmodules(threemodules().ds), 1);
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Toolbar on top, tree beside title over tabs, status bar at the bottom.
        const auto top = [&](QWidget* w) { return w->mapTo(&view, QPoint(0, 0)).y(); };
        QVERIFY(top(view.toolbar()) < top(view.splitter()));
        QVERIFY(top(view.splitter()) < top(view.statusbar()));
        QCOMPARE(view.statusbar()->geometry().bottom(), view.height() - 1);
        QVERIFY(top(view.titlebar()) < top(view.sheets()));
        QVERIFY(view.treeview()->width() < view.sheets()->width());
        QCOMPARE(view.treeview()->width(), explorerview::initialtreewidth);

        // A wider window widens the modules only.
        const int tree = view.treeview()->width();
        const int modules = view.sheets()->width();
        view.resize(1400, 700);
        QTRY_COMPARE(view.sheets()->width(), modules + 400);
        QCOMPARE(view.treeview()->width(), tree);

        // Registered: a click on an item opens its module, the toolbar drives the history.
        QCOMPARE(view.sheets()->count(), 1);
        QVERIFY(clickitem(view.treeview(), handleof(view.treeview(), QStringLiteral("A1"))));
        QCOMPARE(view.sheets()->count(), 2);
        QCOMPARE(view.titlebar()->of_getheadertext(), QStringLiteral("A1"));
        QVERIFY(clickbutton(view.toolbar(), n_explorer::back_button));
        QCOMPARE(view.sheets()->currentIndex(), 0);
        QVERIFY(clickbutton(view.toolbar(), n_explorer::up_button)); // Home is top level: stays
        QCOMPARE(view.sheets()->currentIndex(), 0);
    }

    void viewOwnsTheHostsController()
    {
        auto owned = std::make_unique<recordingexplorer>();
        QPointer<recordingexplorer> controller = owned.get();
        {
            explorerview view(std::move(owned));
            QCOMPARE(view.of_getexplorer(), controller.data());
            QCOMPARE(controller->of_getexplorertoolbar(), view.toolbar());
            QCOMPARE(controller->of_getexplorerstatusbar(), view.statusbar());
            view.of_setmodules(threemodules().ds);
            QCOMPARE(controller->opened, QStringList{QStringLiteral("u_rec/Home")});
        }
        QVERIFY(controller.isNull());
    }

    void viewWithoutControllerRegistersLater()
    {
        explorerview view(std::unique_ptr<n_explorer>{});
        QCOMPARE(view.of_getexplorer(), nullptr);
        QCOMPARE(view.of_setmodules(threemodules().ds), -1);
        n_explorer outside;
        view.of_register(&outside);
        QCOMPARE(outside.of_getexplorersheets(), view.sheets());
        QCOMPARE(view.of_setmodules(threemodules().ds), 1);
        QCOMPARE(view.sheets()->count(), 1);
    }

    void loadModulesFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("items");
        QTest::newRow("rows") << QByteArray(R"([{"parentnode": 0, "node": 1, "displaytext": "Home",
                                                 "classname": "u_rec", "sortorder": 1, "expanded": 1},
                                                {"parentnode": 1, "node": 2, "displaytext": "Orders",
                                                 "classname": "u_rec", "sortorder": 1, "expanded": 1}])")
                              << 1 << 2;
        QTest::newRow("not an array") << QByteArray(R"({"parentnode": 0, "node": 1})") << -1 << 3;
        QTest::newRow("broken") << QByteArray("[{") << -1 << 3;
        QTest::newRow("missing file") << QByteArray() << -1 << 3;
    }
    void loadModulesFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, answer);
        QFETCH(int, items);
        QTemporaryDir dir;
        const QString path = content.isEmpty() ? dir.filePath(QStringLiteral("none.json"))
                                               : writefile(dir, "modules.json", content);
        explorerview view;
        view.of_setmodules(threemodules().ds);
        QString error;
        QCOMPARE(view.of_loadmodules(path, &error), answer);
        QCOMPARE(view.treeview()->of_count(), items); // a failed load leaves the tree as it was
        QCOMPARE(error.isEmpty(), answer == 1);
        if (answer != 1)
            QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
    }

    void windowKeepsOpenWhileAModuleRefusesToClose()
    {
        zemexp::explorerwindow window;
        window.view()->of_setmodules(threemodules().ds);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(clickitem(window.view()->treeview(), handleof(window.view()->treeview(), QStringLiteral("A"))));
        auto* a = qobject_cast<recordingmodule*>(window.explorer()->of_getcurrentmodule());
        QVERIFY(a);
        a->canclose = false;
        a->closequeryanswer = -1;
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(a->closequeries, 1);
        a->closequeryanswer = 1;
        QVERIFY(window.close());
        QCOMPARE(window.view()->sheets()->count(), 0);
    }
};

ZEMEXP_TEST_MAIN(test_actions)
#include "test_actions.moc"

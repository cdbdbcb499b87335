// The demo's modules that ask the user (Orders' "Save changes?", New customer's leave and discard
// questions) with real message boxes, while the user goes on using the window.
#include "explorerfixture.h"

#include "mainwindow.h"
#include "modules/u_newcustomer.h"
#include "tablewatcher.h"
#include "modules/u_orders.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/data/n_svc_ds.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QFile>
#include <QLineEdit>
#include <QFile>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace zemexp;
using namespace zemexp::test;

namespace {

void loaddemotable(n_svc_ds& table)
{
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    QString error;
    if (table.of_importjsonfile(QStringLiteral(ZEMEXP_DEMO_MODULES), &error) != 1)
        qFatal("%s", qPrintable(error));
}

int itemof(u_tv_explorer* tree, const QString& label)
{
    for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
        treeviewitem item;
        if (tree->getitem(h, item) == 1 && item.Label.startsWith(label))
            return h;
    }
    return 0;
}

// The demo's window on its own table, with real message boxes, every node shown.
struct demo {
    demo() : window((loaddemotable(table), table)) { window.show(); }
    // Opens the module of the item labelled `label`; false when it could not.
    bool open(const QString& label)
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        u_tv_explorer* tree = window.explorer()->of_getexplorertreeview();
        tree->expandAll();
        return clickitem(tree, itemof(tree, label));
    }
    const messagebox::prompterscope realboxes{messagebox::prompter{}};
    n_svc_ds table;
    mainwindow window;
};

// The user at the real message boxes: each question that opens is recorded, `during` runs while it
// is open (once per question, in order), and then the question is answered with the next answer.
struct user {
    QStringList questions;
    std::vector<std::function<void()>> during;
    std::vector<QMessageBox::StandardButton> answers;

    void watch()
    {
        QTimer::singleShot(10, &m_alive, [this] { look(); });
    }

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (questions.size() < static_cast<qsizetype>(answers.size()))
                watch();
            return;
        }
        const size_t n = static_cast<size_t>(questions.size());
        questions << box->text();
        if (n < during.size() && during[n])
            during[n]();
        QTimer::singleShot(60, &m_alive, [this, box = QPointer<QMessageBox>(box), n] {
            if (!box)
                return;
            if (QAbstractButton* b = box->button(n < answers.size() ? answers[n] : QMessageBox::Cancel))
                b->click();
            watch();
        });
    }

    QObject m_alive; // its timers go with the user
};

} // namespace

class test_demomodules : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    // Orders has unsaved edits and asks "Save changes?" when closed; while the question is open the
    // user clicks Home in the tree and the table is refreshed. Cancel keeps Orders open and edited;
    // then the click runs, and the refresh runs once.
    void ordersSaveQuestionWhileTheUserClicksAndTheTableRefreshes()
    {
        demo d;
        QVERIFY(d.open(QStringLiteral("Orders")));
        mainwindow& window = d.window;
        n_svc_ds& table = d.table;
        n_explorer* e = window.explorer();
        u_tv_explorer* tree = e->of_getexplorertreeview();
        auto* orders = qobject_cast<u_orders*>(e->of_getcurrentmodule());
        QVERIFY(orders);
        orders->of_table()->item(0, orders->of_table()->columnCount() - 1)->setText(QStringLiteral("edited"));
        QVERIFY(orders->of_isdirty());

        QSignalSpy refreshed(e, &n_explorer::modulesrefreshed);
        int refreshesinside = -1;
        user u;
        u.answers = {QMessageBox::Cancel};
        u.during = {[&] {
            (void)clickitem(tree, itemof(tree, QStringLiteral("Home")));
            e->of_setmodules(table);
            e->of_refreshmodules();
            refreshesinside = refreshed.count();
        }};
        u.watch();
        QVERIFY(clicktabclosebutton(e->of_getexplorersheets(), e->of_getexplorersheets()->of_getindex(orders)));
        QCOMPARE(u.questions, QStringList{QStringLiteral("Save changes?")});
        QCOMPARE(refreshesinside, 0);
        QTRY_COMPARE(refreshed.count(), 1);
        QTRY_COMPARE(tree->of_selecteditem(), itemof(tree, QStringLiteral("Home")));
        QVERIFY(orders && orders->of_isdirty()); // Cancel: still open, still edited
        QCOMPARE(e->of_getobjectindex(orders) > 0, true);
        e->of_forceclose();
    }

    // New customer has input: leaving it shows why not; while that message is open the user closes
    // the window. The close waits for the message, then asks "Discard the customer you started?";
    // Yes discards it and the window closes.
    void newCustomerQuestionsWhileTheWindowIsClosed()
    {
        demo d;
        QVERIFY(d.open(QStringLiteral("New customer")));
        mainwindow& window = d.window;
        n_explorer* e = window.explorer();
        u_tv_explorer* tree = e->of_getexplorertreeview();
        auto* customer = qobject_cast<u_newcustomer*>(e->of_getcurrentmodule());
        QVERIFY(customer);
        customer->of_name()->setText(QStringLiteral("Ada"));

        bool openafterclose = false;
        user u;
        u.answers = {QMessageBox::Ok, QMessageBox::Yes};
        u.during = {[&] {
            window.close();
            openafterclose = window.isVisible();
        }};
        u.watch();
        QVERIFY(clickitem(tree, itemof(tree, QStringLiteral("Home"))));
        QTRY_COMPARE(u.questions.size(), 2);
        QVERIFY(u.questions[0].startsWith(QStringLiteral("The new customer has not been saved")));
        QCOMPARE(u.questions[1], QStringLiteral("Discard the customer you started?"));
        QVERIFY(openafterclose); // not closed under the first question
        QTRY_VERIFY(!window.isVisible());
    }

    // The demo's watcher of its --modules file: whatever the path named before (a link onto a device,
    // a file since replaced, nothing), once a regular file is put there every edit in place
    // refreshes the window.
    void editsInPlaceAfterTheFileWasReplaced_data()
    {
        QTest::addColumn<QString>("before"); // what the path names when the watch begins, and after
        QTest::newRow("a link onto a device") << "device link";
        QTest::newRow("a file, then a link onto a device") << "file, then a link onto a device";
        QTest::newRow("a regular file") << "file";
        QTest::newRow("no file") << "nothing";
    }
    void editsInPlaceAfterTheFileWasReplaced()
    {
        QFETCH(QString, before);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("modules.json"));
        const auto table = [](const QString& label) {
            return QStringLiteral("[{\"node\": 1, \"displaytext\": \"%1\", \"classname\": \"u_home\"}]")
                .arg(label)
                .toUtf8();
        };
        const auto write = [](const QString& file, const QByteArray& content) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
        };
        if (before == QLatin1String("device link"))
            QVERIFY(::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0);
        else if (before.startsWith(QLatin1String("file")))
            QVERIFY(write(path, table(QStringLiteral("First"))));
        demo d;
        tablewatcher watcher(d.window.explorer(), path, [path](n_svc_ds& t, QString* why) {
            return t.of_importjsonfile(path, why);
        });
        QSignalSpy reloaded(&watcher, &tablewatcher::reloaded);
        QSignalSpy failed(&watcher, &tablewatcher::failed);
        u_tv_explorer* tree = d.window.explorer()->of_getexplorertreeview();
        if (before == QLatin1String("file, then a link onto a device")) {
            // Put in place the way the file is: a link made beside it, renamed over it.
            const QString link = dir.filePath(QStringLiteral("link.json"));
            QVERIFY(::symlink("/dev/zero", QFile::encodeName(link).constData()) == 0);
            QVERIFY(std::rename(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()) == 0);
            QTRY_VERIFY_WITH_TIMEOUT(failed.count() > 0, 10000); // an empty table is refused
        }

        // A regular file put in the path's place, the way editors save.
        const QString fresh = dir.filePath(QStringLiteral("new.json"));
        QVERIFY(write(fresh, table(QStringLiteral("Replaced"))));
        QVERIFY(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(itemof(tree, QStringLiteral("Replaced")) > 0, 10000);
        for (const QString& label : {QStringLiteral("Edited once"), QStringLiteral("Edited twice")}) {
            const int count = reloaded.count();
            QVERIFY(write(path, table(label)));
            QTRY_VERIFY_WITH_TIMEOUT(itemof(tree, label) > 0, 10000);
            QVERIFY(reloaded.count() > count);
        }
        d.window.explorer()->of_forceclose();
    }

    // The demo keeps a session; Orders has unsaved edits when the window is closed and asks "Save
    // changes?" through the real message box. What the next start brings back follows the answer:
    // Discard leaves Orders out, Save brings it back clean, Cancel keeps window and file as they were.
    void closingTheWindowSavesWhatTheAnswerLeft_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Discard") << int(QMessageBox::Discard);
        QTest::newRow("Save") << int(QMessageBox::Save);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    }

    void closingTheWindowSavesWhatTheAnswerLeft()
    {
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        QByteArray before;
        {
            demo d;
            d.window.of_usesession(path, true);
            QVERIFY(d.open(QStringLiteral("Orders")));
            auto* orders = qobject_cast<u_orders*>(d.window.explorer()->of_getcurrentmodule());
            QVERIFY(orders);
            orders->of_table()->item(2, 4)->setText(QStringLiteral("typed"));
            QVERIFY(orders->of_isdirty());
            // What a crash would leave: the unsaved edit is in the file.
            QTRY_VERIFY(QFile::exists(path) && QFile(path).size() > 0 &&
                        zemexp::explorerstate::of_decode([&] {
                            QFile f(path);
                            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                        }())->modules.size() == 2);
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                before = f.readAll();
            }
            QVERIFY(before.contains("typed"));
            user u;
            u.answers = {static_cast<QMessageBox::StandardButton>(answer)};
            u.watch();
            const bool closed = d.window.close();
            QCOMPARE(u.questions, QStringList{QStringLiteral("Save changes?")});
            QCOMPARE(closed, answer != QMessageBox::Cancel);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray after = f.readAll();
            if (answer == QMessageBox::Cancel) {
                QVERIFY(d.window.isVisible());
                QVERIFY(orders && orders->of_isdirty());
                QCOMPARE(after, before);
                d.window.explorer()->of_forceclose();
            } else {
                QVERIFY(!after.contains("typed"));
            }
        }

        // The restart.
        demo again;
        again.window.of_usesession(path, true);
        n_explorer* e = again.window.explorer();
        auto* orders = qobject_cast<u_orders*>(e->of_getmoduleofnode(21));
        if (answer == QMessageBox::Discard) {
            QVERIFY(!orders);
            QCOMPARE(e->of_getexplorersheets()->count(), 1);
        } else {
            QVERIFY(orders);
            QCOMPARE(orders->of_isdirty(), answer == QMessageBox::Cancel); // Cancel: the crash-safe copy
            const QString label = e->of_getexplorertreeview()->of_getlabel(e->of_getitemofnode(21));
            QCOMPARE(label.endsWith(n_explorer::marker), answer == QMessageBox::Cancel);
        }
        e->of_forceclose();
    }

    // Orders opens an order on a double-click of its number and books it in the history: Back and
    // the Back menu return to the orders the user came from, and to the plain list.
    void ordersOpensOrdersAsHistoryPoints()
    {
        demo d;
        QVERIFY(d.open(QStringLiteral("Orders")));
        n_explorer* e = d.window.explorer();
        auto* orders = qobject_cast<u_orders*>(e->of_getcurrentmodule());
        QVERIFY(orders);
        QTableWidget* table = orders->of_table();
        const auto opennumber = [&](int row) {
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            doubleclick(table->viewport(), cell.center());
        };
        const QString first = table->item(1, 0)->text();
        const QString second = table->item(3, 0)->text();
        opennumber(1);
        QCOMPARE(orders->of_openedorder(), first);
        opennumber(3);
        QCOMPARE(orders->of_openedorder(), second);
        QVERIFY(!orders->of_isdirty()); // opening is no edit

        u_dwtb_explorer* toolbar = e->of_getexplorertoolbar();
        QVERIFY(pressarrow(toolbar, n_explorer::back_button));
        QMenu* menu = openmenu();
        QVERIFY(menu);
        const QStringList texts = menutexts(menu);
        QCOMPARE(texts.value(0), QStringLiteral("Orders › Order %1").arg(first));
        QCOMPARE(texts.value(1), QStringLiteral("Orders"));
        QTest::keyClick(menu, Qt::Key_Escape);

        QVERIFY(clickbutton(toolbar, n_explorer::back_button));
        QCOMPARE(orders->of_openedorder(), first);
        QVERIFY(clickbutton(toolbar, n_explorer::back_button));
        QCOMPARE(orders->of_openedorder(), QString()); // the list, as it was first shown
        QVERIFY(clickbutton(toolbar, n_explorer::forward_button));
        QCOMPARE(orders->of_openedorder(), first);
        QCOMPARE(e->of_getcurrentmodule(), orders);
    }

    // Dates, amounts and figures as the user's locale writes them, in every module that shows any.
    void numbersInTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("amount");  // the first order's
        QTest::addColumn<QString>("date");    // the first order's
        QTest::addColumn<QString>("total");   // the quarterly report's
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "1.240,00" << "02.10.24" << "1.840";
        QTest::newRow("English (United States)")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "1,240.00" << "10/2/24" << "1,840";
    }
    void numbersInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, amount);
        QFETCH(QString, date);
        QFETCH(QString, total);
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        demo d;
        QVERIFY(d.open(QStringLiteral("Orders")));
        auto* orders = qobject_cast<u_orders*>(d.window.explorer()->of_getcurrentmodule());
        QVERIFY(orders);
        QCOMPARE(orders->of_table()->item(0, 3)->text(), amount);
        QCOMPARE(orders->of_table()->item(0, 2)->text(), date);
        QVERIFY(d.open(QStringLiteral("Quarterly report")));
        QStringList labels;
        for (const QLabel* l : d.window.explorer()->of_getcurrentmodule()->findChildren<QLabel*>())
            labels << l->text();
        QVERIFY2(labels.join(u'\n').contains(QStringLiteral("<b>Total %1</b>").arg(total)), qPrintable(labels.join(u'\n')));
        QVERIFY(d.open(QStringLiteral("System status")));
        auto* services = d.window.explorer()->of_getcurrentmodule()->findChild<QTreeWidget*>();
        QVERIFY(services);
        // When the order service started (the space before AM differs between versions of the
        // locale data).
        QCOMPARE(services->topLevelItem(0)->text(2),
                 locale.toString(QDateTime(QDate(2024, 12, 14), QTime(6, 0)), QLocale::ShortFormat));
        d.window.explorer()->of_forceclose();
    }
};

ZEMEXP_TEST_MAIN(test_demomodules)
#include "test_demomodules.moc"

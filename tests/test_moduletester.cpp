// The module tester: the demo's modules and the built-in ones keep the module contract; modules
// broken on purpose, one rule each, are caught with a message that names the event and the rule.
#include "explorerfixture.h"

#include "modules/u_orders.h"

#include <zemexp/core/messagebox.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/testing/moduletester.h>

#include <QDialog>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>

#include <stdexcept>

using namespace zemexp;
using namespace zemexp::test;
using check = moduletester::check;

// Lets check travel in a QVariant, which the addColumn<check> and QFETCH(check, which) calls below
// depend on. The macro has to stand at global scope, so it sits before the anonymous namespace.
Q_DECLARE_METATYPE(zemexp::moduletester::check)

namespace {

// What the broken modules leave behind on purpose, removed after each test.
QList<QPointer<QObject>>& litter()
{
    // QPointer entries turn null when their object is destroyed elsewhere, so an object that is
    // already gone by the time sweep() runs costs nothing: deleting a null pointer has no effect.
    static QList<QPointer<QObject>> objects;
    return objects;
}

// Deletes directly instead of through deleteLater(), because survivesitstab ignores deferred
// deletion and would outlive that too. brokenModulesAreCaught() runs it through a scope guard, so
// a leftover from one row is not still there when the next row looks for leftovers.
void sweep()
{
    for (const QPointer<QObject>& o : std::as_const(litter()))
        delete o.data();
    // The list is static and outlives a row, so it is emptied here for the next one.
    litter().clear();
}

class throwsinactivate : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // The text of the exception is part of the test: the row for this class expects it at the end
    // of the message, after "but it threw:".
    void ke_explorer_activate() override { throw std::runtime_error("no database connection"); }
};

// May be closed without being asked, but refuses when it is asked.
class refusesafterallowing : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // −1 is the refusal. ke_canclose is left as inherited, and the row expects the tester to
    // report that the two answers contradict each other.
    int ke_explorer_closequery() override { return -1; }
};

class flipsitsveto : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // The answer depends on the parity of the calls so far: m_asked 0 gives −1, 1 gives 1, 2 gives
    // −1 again. Two questions in a row therefore differ, and starting at 0 makes the order
    // "refused, then agreed", as the expected message has it.
    int ke_explorer_selectionchanging() override { return (m_asked++ % 2 == 0) ? -1 : 1; }

private:
    int m_asked = 0;
};

class leavesatoplevel : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    void ke_explorer_initialize() override
    {
        // Created without a parent, so it is a window of its own and is not destroyed along with
        // the module. The object name, the title and the fact that it is shown all reappear in the
        // expected message; change them together.
        auto* palette = new QWidget;
        palette->setObjectName(QStringLiteral("toolpalette"));
        palette->setWindowTitle(QStringLiteral("Tools"));
        palette->show();
        // Nothing else owns the palette, so this entry is what gets it deleted after the test.
        litter().append(palette);
    }
};

// The user set a filter in the first module; a restored one should have it back.
class losesitsstate : public u_explorer {
    Q_OBJECT
public:
    explicit losesitsstate(QWidget* parent = nullptr) : u_explorer(parent)
    {
        // Only the first instance since the last reset gets a filter. It saves {"filter":"open
        // orders"}; the next instance starts empty, ignores what it is given to restore and saves
        // {"filter":""}. That difference is what the round-trip check has to notice.
        if (made()++ == 0)
            m_filter = QStringLiteral("open orders");
    }
    // Returns a reference so that the constructor can count up and the test can set the count back
    // to 0 before a run.
    static int& made()
    {
        static int n = 0;
        return n;
    }
    void ke_savestate(QVariantMap& state) override { state.insert(QStringLiteral("filter"), m_filter); }
    void ke_restorestate(const QVariantMap&) override {} // forgets to read it back

private:
    QString m_filter;
};

// Swallows its deletion, so it outlives its tab.
class survivesitstab : public u_explorer {
    Q_OBJECT
public:
    // The module enters itself in the litter because deleteLater() has no effect on it; the plain
    // delete in sweep() does.
    explicit survivesitstab(QWidget* parent = nullptr) : u_explorer(parent) { litter().append(this); }

protected:
    // QObject::event() is what carries out a deferred deletion. Returning true before the base
    // class sees the event marks it as handled and leaves the object alive; every other event goes
    // through as usual.
    bool event(QEvent* e) override { return e->type() == QEvent::DeferredDelete || u_explorer::event(e); }
};

class leavesatimer : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    void ke_explorer_initialize() override
    {
        // Owned by the application instead of the module, so it keeps running after the module is
        // gone. Its name, its 5000 ms interval and its owner are all quoted in the expected
        // message.
        auto* poll = new QTimer(QCoreApplication::instance());
        poll->setObjectName(QStringLiteral("inboxpoll"));
        poll->start(5000);
        litter().append(poll);
    }
};

class leavesaconnection : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // Nothing goes into the litter here: the connection ends by itself when the explorer or the
    // application object is destroyed.
    void ke_explorer_initialize() override
    {
        // The application as context: the connection outlives the module.
        connect(of_getexplorer(), &n_explorer::currentmodulechanged, QCoreApplication::instance(), [] {});
    }
};

class asksbeforeclosing : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // Asks through messagebox::of_show, unlike runsitsowndialog, which opens a QDialog itself. The
    // two are expected to be caught by different checks: closeswithoutasking here, dialogs there.
    int ke_explorer_closequery() override
    {
        messageboxrequest request;
        request.text = QStringLiteral("Close the journal?");
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        // The tester answers with the default button, so this one yields 1 and the module agrees
        // to close. The question itself is then the sole violation, which is why
        // declaredChecksDoNotApply() can expect a pass once that check is skipped.
        request.defaultbutton = QMessageBox::Yes;
        return messagebox::of_show(this, request) == QMessageBox::Yes ? 1 : -1;
    }
};

// The same, saying so.
class declaresitasks : public asksbeforeclosing {
    Q_OBJECT
    Q_CLASSINFO("zemexp-tester-skip", "asksbeforeclosing")
public:
    using asksbeforeclosing::asksbeforeclosing;
};

class runsitsowndialog : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    int ke_explorer_closequery() override
    {
        // exec() runs a nested event loop and does not return until the dialog is closed, so the
        // close question stays unanswered until then. The dialog's result is ignored and the
        // answer is 1 either way.
        QDialog confirm(this);
        confirm.setWindowTitle(QStringLiteral("Confirm"));
        confirm.exec();
        return 1;
    }
};

// Books its first page as a history point, and books another point whenever it is handed one.
class pointsagain : public u_explorer {
    Q_OBJECT
public:
    explicit pointsagain(QWidget* parent = nullptr) : u_explorer(parent)
    {
        // Adds a point from inside the handler, while a state is being handed back. As in a
        // browser, a new point drops what lay ahead, so a step Back leaves nothing to go Forward
        // to, and the row expects exactly that message.
        of_sethistoryhandler([this](const QVariantMap& state) { of_addhistorypoint(state, QStringLiteral("again")); });
    }
    void ke_explorer_activate() override
    {
        // Activation can happen more than once. Keeping the result means a booking that fails is
        // tried again at the next activation, while one that succeeds is not repeated, so later
        // points come from the handler alone.
        if (!m_booked)
            m_booked = of_addhistorypoint({{QStringLiteral("page"), 1}}, QStringLiteral("Page 1"));
    }

private:
    bool m_booked = false;
};

// Marks itself as changed by writing the marker into its tree item, once it is shown.
class writesthemarker : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    void ke_explorer_activate() override
    {
        // Runs from the event loop, after the activation has returned. With this as context, the
        // call is dropped if the module is destroyed first.
        QTimer::singleShot(0, this, [this] {
            u_tv_explorer* tree = of_getexplorer()->of_getexplorertreeview();
            treeviewitem item;
            const int handle = tree->of_selecteditem();
            // getitem returns 1 when it has filled the item. The endsWith test keeps a second
            // activation from appending the marker twice; the expected label is "writesthemarker
            // (*)", with one marker.
            if (tree->getitem(handle, item) == 1 && !item.Label.endsWith(n_explorer::marker)) {
                item.Label += n_explorer::marker;
                tree->setitem(handle, item);
            }
        });
    }
};

class claimsthestatusbar : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    bool ke_overridestatusbar(u_statusbar*) override { return true; } // and fills nothing
};

class countsitstitle : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // Counts before formatting, so the first question gives "Inbox (1)" and the second "Inbox (2)"
    // though nothing happened in between.
    QString ke_overridetitle() override { return QStringLiteral("Inbox (%1)").arg(++m_asked); }

private:
    int m_asked = 0;
};

// Moves the selection away again as soon as it is shown.
class leavesonactivate : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    void ke_explorer_activate() override
    {
        u_tv_explorer* tree = of_getexplorer()->of_getexplorertreeview();
        // Queued so that the selection moves after the activation is over instead of in the middle
        // of it. The first handle is the item the row expects to be named in the message, "Start".
        QTimer::singleShot(0, this, [tree] { tree->selectitem(tree->of_firsthandle()); });
    }
};

class deletesitselfwhenasked : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // Gives two contradicting answers: −1 says the module stays open, while deleteLater() has
    // already scheduled its end. The deletion is carried out later by an event loop, so the return
    // value still reaches the caller.
    int ke_explorer_closequery() override
    {
        deleteLater();
        return -1;
    }
};

class throwsinsavestate : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // Throws a different exception type in a different event from throwsinactivate. Both types
    // derive from std::exception, and the row expects what() in the message here as well.
    void ke_savestate(QVariantMap&) override { throw std::logic_error("state not loaded yet"); }
};

// The name registered must be the same string that the row passes on to moduletester, since the
// class is looked up by it.
template <class T>
void registerbroken(const char* name)
{
    registerModule<T>(QString::fromLatin1(name));
}

// Returns the first violation of check c whose text contains the fragment, or nullptr if there is
// none. The pointer refers into r.violations, so it is valid only while r lives and is unchanged.
const moduletester::violation* find(const moduletester::result& r, check c, const QString& fragment)
{
    for (const moduletester::violation& v : r.violations) {
        if (v.which == c && v.of_text().contains(fragment))
            return &v;
    }
    return nullptr;
}

} // namespace

class test_moduletester : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    // Every module the project ships or shows keeps the contract as it is just opened.
    void shippedModulesPass_data()
    {
        QTest::addColumn<QString>("classname");
        // These modules are opened by name, with no registration in this test.
        for (const char* name : {"u_home", "u_orders", "u_newcustomer", "u_quarterlyreport", "u_systemstatus",
                                 "u_settings", "u_explorer_folders", "u_explorer_invalid"})
            QTest::newRow(name) << QString::fromLatin1(name);
        // A class nobody registered: the placeholder the shell opens for it.
        QTest::newRow("placeholder for a missing class") << QStringLiteral("u_nosuchmodule");
    }
    void shippedModulesPass()
    {
        QFETCH(QString, classname);
        const moduletester::result r = moduletester(classname).of_run();
        QVERIFY2(r.of_passed(), qPrintable(r.of_report()));
        // A module can opt out of checks, so passing alone would not be enough: this makes sure
        // that none was left out.
        QVERIFY(r.skipped.empty());
        QCOMPARE(r.of_report(), QString());
        QCOMPARE(QApplication::topLevelWidgets().size(), 0); // the tester's windows are gone
    }

    // Orders with an unsaved edit: it is in edit mode, asks "Save changes?" when closed (the tester
    // answers with the default, Save) and carries the edit through the round trip.
    void ordersWithAnUnsavedEditPass()
    {
        int prepared = 0;
        const moduletester::result r = moduletester(QStringLiteral("u_orders"))
                                           .of_prepare([&prepared](u_explorer& m) {
                                               // QVERIFY returns from the lambda alone, not from
                                               // the test. If the cast fails, the counter below is
                                               // not reached, and the comparison after the run
                                               // fails too.
                                               auto* orders = qobject_cast<u_orders*>(&m);
                                               QVERIFY(orders);
                                               // Writing into the cell is the unsaved edit: it is
                                               // made through the table itself, not through a call
                                               // on the module.
                                               orders->of_table()->item(0, 4)->setText(QStringLiteral("Cancelled"));
                                               ++prepared;
                                           })
                                           .of_run();
        QVERIFY2(r.of_passed(), qPrintable(r.of_report()));
        QCOMPARE(prepared, 2); // the first module, and the one opened again for close-all
    }

    // Orders with two orders opened: Back and Forward through them keep it in front and keep the
    // history.
    void ordersWithOpenedOrdersPass()
    {
        int prepared = 0;
        const moduletester::result r = moduletester(QStringLiteral("u_orders"))
                                           .of_prepare([&prepared](u_explorer& m) {
                                               auto* orders = qobject_cast<u_orders*>(&m);
                                               QVERIFY(orders);
                                               // Two opened orders give the history check points to
                                               // step between; a module with no points of its own
                                               // would leave it little to walk through.
                                               orders->of_openorder(1);
                                               orders->of_openorder(3);
                                               ++prepared;
                                           })
                                           .of_run();
        QVERIFY2(r.of_passed(), qPrintable(r.of_report()));
        // Checks just that the preparation ran to its end at least once, so a pass cannot come
        // from a module with no orders opened.
        QVERIFY(prepared > 0);
    }

    void theHelperPassesAGoodModule() { ZEMEXP_VERIFY_MODULE(QStringLiteral("u_home")); }

    // Each broken module is caught by the check it breaks, with a message naming the event.
    void brokenModulesAreCaught_data()
    {
        QTest::addColumn<QString>("classname");
        QTest::addColumn<check>("which");
        QTest::addColumn<QString>("message");
        // The class name serves as both row tag and data. The message is read as UTF-8 because the
        // deletesitselfwhenasked row contains the sign "−", which is not a plain hyphen and would
        // be garbled by fromLatin1.
        const auto row = [](const char* name, check c, const char* message) {
            QTest::newRow(name) << QString::fromLatin1(name) << c << QString::fromUtf8(message);
        };
        // Registration happens in the data function, which runs before the first row, so each
        // class is known by the time its row opens it.
        registerbroken<throwsinactivate>("throwsinactivate");
        row("throwsinactivate", check::exceptions, "ke_explorer_activate: expected no exception out of any event, "
                                                   "but it threw: no database connection");
        registerbroken<throwsinsavestate>("throwsinsavestate");
        row("throwsinsavestate", check::exceptions, "ke_savestate: expected no exception out of any event, but it "
                                                    "threw: state not loaded yet");
        registerbroken<refusesafterallowing>("refusesafterallowing");
        row("refusesafterallowing", check::closing, "ke_canclose/ke_explorer_closequery: expected a module whose "
                                                    "ke_canclose answers true (close-all closes it without asking) "
                                                    "to agree to close, but ke_explorer_closequery refused");
        registerbroken<flipsitsveto>("flipsitsveto");
        row("flipsitsveto", check::leaving, "ke_explorer_selectionchanging: expected the same answer when asked "
                                            "again with nothing changed, but it refused, then agreed");
        registerbroken<leavesatoplevel>("leavesatoplevel");
        row("leavesatoplevel", check::leftovers, "expected no top-level widget left, but QWidget \"toolpalette\", "
                                                 "titled \"Tools\", shown is left");
        registerbroken<losesitsstate>("losesitsstate");
        row("losesitsstate", check::roundtrip, "ke_savestate/ke_restorestate: expected a fresh module restored "
                                               "from {\"filter\":\"open orders\"} to save the same again, but it "
                                               "saved {\"filter\":\"\"}");
        registerbroken<survivesitstab>("survivesitstab");
        row("survivesitstab", check::deletion, "closing its tab: expected the module deleted once its tab closed, "
                                               "but it still exists");
        registerbroken<leavesatimer>("leavesatimer");
        row("leavesatimer", check::leftovers, "expected no timer left running, but QTimer \"inboxpoll\" every "
                                              "5000 ms, owned by QApplication is still running");
        registerbroken<leavesaconnection>("leavesaconnection");
        // Just a fragment, since find() looks for a substring: it pins the signal's name and
        // leaves open what stands around it.
        row("leavesaconnection", check::leftovers, "::currentmodulechanged (");
        registerbroken<asksbeforeclosing>("asksbeforeclosing");
        row("asksbeforeclosing", check::closeswithoutasking, "ke_explorer_closequery: expected a module just "
                                                             "opened, with nothing changed, to close without "
                                                             "asking the user");
        registerbroken<runsitsowndialog>("runsitsowndialog");
        row("runsitsowndialog", check::dialogs, "ke_explorer_closequery: expected no modal dialog of the module's "
                                                "own");
        registerbroken<pointsagain>("pointsagain");
        row("pointsagain", check::history, "its history handler: expected a point's state taken back without "
                                           "adding a point (Forward returns where the user was), but the Forward "
                                           "list was emptied: it added a point while it was handed one");
        registerbroken<writesthemarker>("writesthemarker");
        row("writesthemarker", check::modes, "expected no marker on its item while its recorded mode is normal, "
                                             "but the item reads \"writesthemarker (*)\"");
        registerbroken<claimsthestatusbar>("claimsthestatusbar");
        row("claimsthestatusbar", check::answers, "ke_overridestatusbar: expected a module that answers true to "
                                                  "fill the status bar itself");
        registerbroken<countsitstitle>("countsitstitle");
        row("countsitstitle", check::answers, "ke_overridetitle: expected the same title when asked twice with "
                                              "nothing in between");
        registerbroken<leavesonactivate>("leavesonactivate");
        row("leavesonactivate", check::activation, "the tree is on \"Start\"");
        registerbroken<deletesitselfwhenasked>("deletesitselfwhenasked");
        // The minus signs in this text are the character "−", not "-"; with an ASCII hyphen the
        // fragment would not match.
        row("deletesitselfwhenasked", check::closing, "ke_explorer_closequery: expected an answer: −1 to stay "
                                                      "open, anything else to be closed, but it answered −1 and "
                                                      "closed or deleted itself while it was asked");
    }
    void brokenModulesAreCaught()
    {
        QFETCH(QString, classname);
        QFETCH(check, which);
        QFETCH(QString, message);
        // Set up before the run, because a failing QVERIFY returns from the function at once and
        // the leftovers must be removed then as well.
        const auto swept = qScopeGuard(sweep);
        // With a count above 0, the first losesitsstate would start with an empty filter too. Both
        // saves would then be {"filter":""} and there would be no difference to catch.
        losesitsstate::made() = 0;
        // The shell survives every one of them; the tester says what broke.
        const moduletester::result r = moduletester(classname).of_run();
        // Set SHOWREPORT in the environment to read the full report of each row, also when the row
        // passes.
        if (qEnvironmentVariableIsSet("SHOWREPORT"))
            qInfo("%s", qPrintable(r.of_report()));
        QVERIFY(!r.of_passed());
        // Further violations beside the expected one are allowed, since one broken rule can upset
        // other checks. On failure the whole report is printed.
        QVERIFY2(find(r, which, message), qPrintable(r.of_report()));
        QVERIFY(r.of_report().startsWith(QStringLiteral("module %1 breaks the module contract:").arg(classname)));
    }

    // A module declares what does not apply to it; so may the caller.
    void declaredChecksDoNotApply()
    {
        // Registered again here so that this test also works when it is run without
        // brokenModulesAreCaught().
        registerbroken<asksbeforeclosing>("asksbeforeclosing");
        registerbroken<declaresitasks>("declaresitasks");
        // The control run: the same behaviour without a declaration has to be caught, otherwise
        // the two passes below would prove nothing.
        const moduletester::result undeclared = moduletester(QStringLiteral("asksbeforeclosing")).of_run();
        QVERIFY(undeclared.of_violated(check::closeswithoutasking));
        const moduletester::result declared = moduletester(QStringLiteral("declaresitasks")).of_run();
        QVERIFY2(declared.of_passed(), qPrintable(declared.of_report()));
        // The result lists what was left out, and it must be this one check and nothing more.
        QCOMPARE(declared.skipped, std::vector<check>{check::closeswithoutasking});
        const moduletester::result skipped =
            moduletester(QStringLiteral("asksbeforeclosing")).of_skip(check::closeswithoutasking).of_run();
        QVERIFY2(skipped.of_passed(), qPrintable(skipped.of_report()));
    }

    void checkNames()
    {
        // Walks the enum by number, so it relies on opening being the first value, deletion the
        // last, and no gaps between them. A check added after deletion would not be covered until
        // this bound is moved.
        for (int c = static_cast<int>(check::opening); c <= static_cast<int>(check::deletion); ++c) {
            const QString name = moduletester::of_checkname(static_cast<check>(c));
            QVERIFY(!name.isEmpty());
            QCOMPARE(moduletester::of_checkfromname(name), std::optional<check>(static_cast<check>(c)));
        }
        // The text name differs from the enumerator: closeswithoutasking is written
        // "asksbeforeclosing". The Q_CLASSINFO of declaresitasks uses this text, where it means
        // the check and not the class of the same name.
        QCOMPARE(moduletester::of_checkfromname(QStringLiteral("asksbeforeclosing")),
                 std::optional<check>(check::closeswithoutasking));
        QCOMPARE(moduletester::of_checkfromname(QStringLiteral("nosuchcheck")), std::nullopt);
    }
};

// The .moc include has to follow the classes, because Q_OBJECT is used on classes defined in this
// source file and their generated code needs the full definitions.
ZEMEXP_TEST_MAIN(test_moduletester)
#include "test_moduletester.moc"

/*
 * Drives one module class through its life in a window of its own and records where it breaks the
 * module contract. `moduletester` keeps the settings; its `of_run` builds a `testerrun`, which
 * owns the watch, the window and the result, and runs a fixed list of steps. Steps provoke the
 * module through the controller, compare what the shell then shows, and record differences through
 * `fail`. After each step `collect` turns exceptions and dialogs seen by the watch into
 * violations. The order matters: later steps work on the module that earlier ones opened, prepared
 * or reopened, and `finish` runs even when a step stops the list.
 */
#include "moduletester.h"

#include "testerleftovers_p.h"
#include "testerwatch_p.h"
#include "testerwindow_p.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/u_borderpanel_2.h>
#include <zemexp/framework/u_dwtoolbar.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaClassInfo>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace zemexp {

namespace {

using check = moduletester::check;

struct checkname {
    check which;
    const char* name;
};
// Read in both directions, by `of_checkname` and `of_checkfromname`. A check without a row here
// gets an empty name in reports and cannot be named in a class's declaration.
constexpr checkname checknames[] = {
    {check::opening, "opening"},
    {check::activation, "activation"},
    {check::leaving, "leaving"},
    {check::closing, "closing"},
    {check::closeswithoutasking, "closeswithoutasking"},
    {check::answers, "answers"},
    {check::modes, "modes"},
    {check::roundtrip, "roundtrip"},
    {check::exceptions, "exceptions"},
    {check::dialogs, "dialogs"},
    {check::leftovers, "leftovers"},
    {check::deletion, "deletion"},
    {check::history, "history"},
};

// Nothing inside the text is escaped: the result is for people reading a report, not for parsing.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// For messages only; `roundtrip` compares the maps themselves. A text over 300 characters is cut,
// so one of 1000 comes out as 303: the first 300 and the three dots. Two states that differ late
// can therefore look alike in the report.
QString json(const QVariantMap& map)
{
    QString text = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
    if (text.size() > 300)
        text = text.left(300) + QStringLiteral("...");
    return text;
}

// Cuts the title at the first marker and drops whatever follows it. With the marker " (*)",
// "Orders (*)" has it at 6, so `left(7)` keeps "Orders " and trimming gives "Orders". A title
// without the marker comes back as it was, untrimmed.
QString cutmarker(QString title)
{
    if (const qsizetype at = title.indexOf(n_explorer::marker); at >= 0)
        title = title.left(at + 1).trimmed();
    return title;
}

// A module's own state as the shell saves it; empty when the module is not listed.
std::optional<QVariantMap> savedstate(n_explorer* explorer, int node)
{
    for (const explorerstate::module& m : explorer->of_getstate().modules) {
        if (m.node == node)
            return m.state;
    }
    // Not the same as an empty map: a listed module that saves nothing returns an empty map, and
    // `roundtrip` still tests it.
    return std::nullopt;
}

// The checks the class declares as not applying (its class info `moduletester::skipclassinfo`).
std::vector<check> declared(const QMetaObject* meta)
{
    // Qt counts the class infos of the base classes too, so a subclass adds to what its base
    // declares and cannot take it back. A value such as "leaving, closing" is split at the comma
    // and trimmed into two checks; words that name no check are ignored. Without a meta object the
    // loop starts at -1 and the list stays empty.
    std::vector<check> out;
    for (int i = meta ? meta->classInfoCount() - 1 : -1; i >= 0; --i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), moduletester::skipclassinfo) != 0)
            continue;
        for (const QString& word : QString::fromUtf8(info.value()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (const std::optional<check> c = moduletester::of_checkfromname(word.trimmed()))
                out.push_back(*c);
        }
    }
    return out;
}

} // namespace

QString moduletester::violation::of_text() const
{
    // One `arg` call with four strings replaces the places in a single pass, so a "%1" inside a
    // module's title or exception text is printed as it is. Chained calls would fill it in.
    return QStringLiteral("[%1] %2: expected %3, but %4").arg(of_checkname(which), event, expected, actual);
}

bool moduletester::result::of_violated(check c) const
{
    // False does not prove that the check ran and held: it may have been skipped, or the run may
    // have stopped before reaching it.
    return std::any_of(violations.begin(), violations.end(), [c](const violation& v) { return v.which == c; });
}

QString moduletester::result::of_report() const
{
    // The empty report is how a caller can tell a run without violations, so the headline is added
    // only when there is something to list.
    if (violations.empty())
        return {};
    QStringList lines{QStringLiteral("module %1 breaks the module contract:").arg(classname)};
    for (const violation& v : violations)
        lines << QStringLiteral("  ") + v.of_text();
    return lines.join(QLatin1Char('\n'));
}

QString moduletester::of_checkname(check c)
{
    for (const checkname& n : checknames) {
        if (n.which == c)
            return QString::fromLatin1(n.name);
    }
    return {};
}

// The match is exact, case included; a word that is not known gives nullopt.
std::optional<moduletester::check> moduletester::of_checkfromname(const QString& as_name)
{
    // A second word for the same check, phrased from the module's side. It works in this direction
    // only: `of_checkname` answers "closeswithoutasking" for it.
    if (as_name == QLatin1String("asksbeforeclosing"))
        return check::closeswithoutasking;
    for (const checkname& n : checknames) {
        if (as_name == QLatin1String(n.name))
            return n.which;
    }
    return std::nullopt;
}

// One run: the steps in the order a module lives through them. A later check (a module's own
// history points, say) is one more step in `of_run`'s list.
class testerrun {
public:
    // The baseline for leftovers is taken in the body, when the window is already built and before
    // a module is opened, so that the later comparison starts from a window without the module.
    testerrun(const QString& classname, std::vector<check> skipped, std::function<void(u_explorer&)> prepare)
        : m_window(classname), m_prepare(std::move(prepare))
    {
        m_result.classname = classname;
        m_result.skipped = std::move(skipped);
        m_baseline.emplace(m_window.of_watched());
    }

    // Good for one call: the result is moved out at the end and the window is gone by then.
    moduletester::result of_run()
    {
        using step = bool (testerrun::*)();
        // The order is part of the test. "answers" calls the host's preparation at its end, so the
        // steps after it see the prepared module; "closing" opens a second module when the first
        // agreed to close, because "close-all" needs one to work on.
        static constexpr std::pair<const char*, step> steps[] = {
            {"opening", &testerrun::open},         {"answers", &testerrun::answers},
            {"modes", &testerrun::modes},          {"history", &testerrun::history},
            {"roundtrip", &testerrun::roundtrip},
            {"leaving", &testerrun::leave},        {"closing", &testerrun::close},
            {"close-all", &testerrun::closeall},
        };
        for (const auto& [name, code] : steps) {
            // Set before the step runs, since the watch's dialogs carry the step's name and
            // `collect` passes it on to the marker check. Steps that do several things set finer
            // names themselves.
            m_watch.of_setstep(QString::fromLatin1(name));
            const bool goon = (this->*code)();
            // Before the test of `goon`, so that what was thrown or shown in the step that ends
            // the run is still reported.
            collect();
            if (!goon)
                break;
        }
        // Reached after a broken-off run as well: a module that is still open has to be closed,
        // and leftovers are judged in either case.
        m_watch.of_setstep(QStringLiteral("closing the window"));
        finish();
        collect();
        return std::move(m_result);
    }

private:
    // Steps: each answers false when the run cannot go on.
    bool open();
    bool answers();
    bool modes();
    bool history();
    bool historystep(bool back, const historyentry& expected);
    bool roundtrip();
    bool leave();
    bool close();
    bool closeall();
    void finish();

    // Helpers.
    bool skipped(check c) const
    {
        // A linear search over a handful of values. The list grows in `open`, when the class's own
        // declarations are added, so the answer can change during a run.
        return std::find(m_result.skipped.begin(), m_result.skipped.end(), c) != m_result.skipped.end();
    }
    // `anyevent`: a state checked after every step is reported where it was first seen.
    void fail(check c, const QString& event, const QString& expected, const QString& actual, bool anyevent = false)
    {
        if (skipped(c))
            return;
        // The same finding is kept once. With `anyevent` the event is left out of the comparison:
        // a wrong marker seen after "opening" and again after "answers" gives one entry, under
        // "opening". Without it the two events would give two entries.
        for (const moduletester::violation& v : m_result.violations) {
            if (v.which == c && (anyevent || v.event == event) && v.expected == expected && v.actual == actual)
                return;
        }
        m_result.violations.push_back({c, event, expected, actual});
    }
    // Typed as the plain controller. Code that needs the tester's own fields, `opened` and
    // `lastchanging`, goes through `m_window.explorer()` instead.
    n_explorer* explorer() const { return m_window.explorer(); }
    QString label() const { return m_window.of_label(testerwindow::modulenode); }
    u_explorer* openmodule(const QString& event);
    bool infront(const QString& event, const QString& because);
    void prepare();
    void checkmarker(const QString& event);
    void checkclosebutton();
    void checkdeleted(const QPointer<u_explorer>& m, const QString& event, const QStringList& timers);
    void checkquestions(const QString& event);
    void collect();
    template <class R, class F>
    std::optional<R> ask(const char* event, F&& code);

    // Declared before the window, so it is built first and destroyed last: the window's whole life
    // falls within the watch's.
    testerwatch m_watch;
    testerwindow m_window;
    std::optional<testerleftovers> m_baseline;
    std::function<void(u_explorer&)> m_prepare;
    moduletester::result m_result;
    // A guarded pointer, which turns null when the module is deleted. `checkdeleted` relies on
    // this to see the deletion, and the steps to notice a module that went away under them.
    QPointer<u_explorer> m_module;
    // Set by the first preparation and not reset, so it covers the module opened later in `close`
    // too.
    bool m_prepared = false;
};

// Runs a question and returns its answer, or nullopt when it threw, after recording the exception.
// Callers must test the optional before judging: an exception is one violation and should not
// produce a second one about a missing answer.
template <class R, class F>
std::optional<R> testerrun::ask(const char* event, F&& code)
{
    // The tester's own questions to the module: what it throws is the module's, as in the shell.
    try {
        return std::forward<F>(code)();
    } catch (const std::exception& e) {
        fail(check::exceptions, QString::fromLatin1(event), QStringLiteral("no exception out of any event"),
             QStringLiteral("it threw: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        fail(check::exceptions, QString::fromLatin1(event), QStringLiteral("no exception out of any event"),
             QStringLiteral("it threw something that is not a std::exception"));
    }
    return std::nullopt;
}

// Empties the watch's lists into violations, then looks at the marker once more. Since it runs
// after each step, a marker that goes wrong is noticed even in steps that do not deal with modes.
void testerrun::collect()
{
    for (const testerwatch::thrown& t : m_watch.of_takethrown()) {
        fail(check::exceptions, t.event, QStringLiteral("no exception out of any event"),
             QStringLiteral("it threw: %1").arg(t.what));
    }
    for (const testerwatch::seen& s : m_watch.of_takedialogs()) {
        fail(check::dialogs, s.step,
             QStringLiteral("no modal dialog of the module's own (ask through zemexp::messagebox, which hosts and "
                            "tests can answer)"),
             QStringLiteral("%1 stayed open until the tester closed it").arg(s.text));
    }
    checkmarker(m_watch.of_step());
}

// Selects the module's item and returns the module then shown for it, or nullptr when there is
// none. Two cases are judged differently: a module that was already open must be the same one
// afterwards, while a new one must add exactly one tab and raise the open hook as expected. Except
// for the missing module, violations are recorded and the module is returned all the same, so the
// run can go on.
u_explorer* testerrun::openmodule(const QString& event)
{
    // The module and both counts are read before the selection, because what is checked below is
    // the difference the selection makes.
    const QPointer<u_explorer> before = m_window.of_module(testerwindow::modulenode);
    const int tabs = explorer()->of_getexplorersheets()->of_gettabcount();
    const int opened = m_window.explorer()->opened;
    m_window.of_select(testerwindow::modulenode);
    u_explorer* m = m_window.of_module(testerwindow::modulenode);
    if (!m) {
        fail(check::opening, event, QStringLiteral("a module open in a tab for its item"),
             QStringLiteral("none is open (the tree is on %1)")
                 .arg(quoted(explorer()->of_getexplorertreeview()->of_getlabel(
                     explorer()->of_getexplorertreeview()->of_selecteditem()))));
        return nullptr;
    }
    // Tested after the selection: had the old module been deleted by it, the guarded pointer would
    // be null here and the new module would be held to the rules for a first opening.
    if (before) {
        if (m != before)
            fail(check::opening, event, QStringLiteral("the open module brought to the front"),
                 QStringLiteral("another module of the class is shown for its item"));
        return m;
    }
    const int newtabs = explorer()->of_getexplorersheets()->of_gettabcount() - tabs;
    const int hooks = m_window.explorer()->opened - opened;
    // The hook is not raised for the placeholder of a class nobody registered.
    if (newtabs != 1 || hooks != (moduleregistry::of_contains(m_result.classname) ? 1 : 0))
        fail(check::opening, event, QStringLiteral("one new module in one new tab"),
             QStringLiteral("%1 new tabs and %2 modules opened").arg(newtabs).arg(hooks));
    if (m->of_getexplorer() != explorer() || m->nodeid() != testerwindow::modulenode)
        fail(check::opening, QStringLiteral("of_register"),
             QStringLiteral("the module registered once with the window's controller and node %1")
                 .arg(testerwindow::modulenode),
             QStringLiteral("it is registered with %1 and node %2")
                 .arg(m->of_getexplorer() == explorer() ? QStringLiteral("that controller")
                                                        : QStringLiteral("another controller"))
                 .arg(m->nodeid()));
    return m;
}

// Checks that the three views of "current" agree: the controller, the front tab and the tree.
// Disagreements are gathered into one violation, so a single cause does not fill the report. The
// answer is false even when the activation check is skipped, as only the recording is suppressed.
bool testerrun::infront(const QString& event, const QString& because)
{
    // A closed or deleted module would fail the comparisons below for a reason they do not name,
    // so this case is reported by itself.
    if (!n_explorer::of_islive(m_module)) {
        fail(check::activation, event, because, QStringLiteral("the module was closed or deleted"));
        return false;
    }
    QStringList wrong;
    if (explorer()->of_getcurrentmodule() != m_module)
        wrong << QStringLiteral("it is not the current module");
    if (m_window.of_front() != m_module)
        wrong << QStringLiteral("its tab is not in front");
    u_tv_explorer* tree = explorer()->of_getexplorertreeview();
    if (tree->of_selecteditem() != m_window.of_item(testerwindow::modulenode))
        wrong << QStringLiteral("the tree is on %1").arg(quoted(tree->of_getlabel(tree->of_selecteditem())));
    if (!wrong.isEmpty())
        fail(check::activation, event, because, wrong.join(QStringLiteral(", ")));
    return wrong.isEmpty();
}

// Hands the module to the host's function, if there is one. Called for the first module and again
// for the one opened after closing, so the function can run twice in a run.
void testerrun::prepare()
{
    if (!m_prepare || !m_module)
        return;
    // Before the call, so that a preparation which throws halfway still counts as having changed
    // the module.
    m_prepared = true;
    // The lambda returns true only because `ask` needs a value to return; what matters here is
    // that an exception becomes a violation.
    ask<bool>("the tester's preparation", [&] {
        m_prepare(*m_module);
        return true;
    });
    testerwindow::of_settle();
}

// Compares the marker on the tree item with the mode the controller recorded: mode 0 wants no
// marker, another mode exactly one. Two markers are reported as such whatever the mode. The
// violations are passed with `anyevent`, since this runs after each step and would otherwise
// repeat them.
void testerrun::checkmarker(const QString& event)
{
    // `collect` comes here once more after `finish` has destroyed the window, so the controller is
    // tested first. Used slots start at 1; a lower index means the module is not registered and
    // there is nothing to compare.
    const int slot = explorer() ? explorer()->of_getobjectindex(m_module) : -1;
    const str_module* s = slot > 0 ? explorer()->of_getslot(slot) : nullptr;
    if (!s || !n_explorer::of_islive(m_module))
        return;
    const QString text = explorer()->of_getexplorertreeview()->of_getlabel(s->itemhandle);
    const qsizetype marks = text.count(n_explorer::marker);
    if (marks > 1)
        fail(check::modes, event, QStringLiteral("the marker \" (*)\" at most once on its tree item"),
             QStringLiteral("the item reads %1").arg(quoted(text)), true);
    else if ((s->mode != 0) != (marks == 1))
        fail(check::modes, event,
             s->mode != 0 ? QStringLiteral("the marker \" (*)\" on its item while its recorded mode is %1").arg(s->mode)
                          : QStringLiteral("no marker on its item while its recorded mode is normal"),
             QStringLiteral("the item reads %1 (a module changes its mode with of_setmode, never the label)")
                 .arg(quoted(text)),
             true);
    // The title bar belongs to the current module, so it says something about this one only while
    // it is in front.
    u_border_explorer* title = explorer()->of_getexplorertitle();
    if (title && explorer()->of_getcurrentmodule() == m_module && title->of_getheadertext().contains(n_explorer::marker))
        fail(check::modes, event, QStringLiteral("no marker in the title bar"),
             QStringLiteral("the title bar reads %1").arg(quoted(title->of_getheadertext())), true);
}

// Compares the controller's answer on closing with the state of the toolbar button. Nothing is
// judged when the question threw, when there is no toolbar, or when another module is current,
// because the button then speaks for that one.
void testerrun::checkclosebutton()
{
    const std::optional<bool> may = ask<bool>("ke_canclose", [&] { return explorer()->ke_canclosemodule(); });
    u_dwtb_explorer* toolbar = explorer()->of_getexplorertoolbar();
    if (!may || !toolbar || explorer()->of_getcurrentmodule() != m_module)
        return;
    if (toolbar->of_isbuttonenabled(n_explorer::close_button) != *may)
        fail(check::closing, QStringLiteral("ke_canclose"),
             QStringLiteral("the Close Module button to follow ke_canclose (a module calls of_refreshclosestate "
                            "when its answer changes)"),
             QStringLiteral("ke_canclose answers %1, the button is %2")
                 .arg(*may ? QStringLiteral("true") : QStringLiteral("false"),
                      *may ? QStringLiteral("disabled") : QStringLiteral("enabled")));
}

// The pointer is taken by reference and tested after settling, so a deletion that happens
// meanwhile is seen. `timers` must be collected by the caller before closing; here it only helps
// to explain why the module may still be there.
void testerrun::checkdeleted(const QPointer<u_explorer>& m, const QString& event, const QStringList& timers)
{
    testerwindow::of_settle();
    if (!m)
        return;
    QString what = QStringLiteral("it still exists");
    if (!timers.isEmpty())
        what += QStringLiteral(", with running timers: ") + timers.join(QStringLiteral("; "));
    fail(check::deletion, event, QStringLiteral("the module deleted once its tab closed"), what);
}

// Takes the questions from the watch in either case, so those of a prepared module are dropped
// here and do not show up in a later step.
void testerrun::checkquestions(const QString& event)
{
    for (const testerwatch::seen& q : m_watch.of_takequestions()) {
        if (m_prepared)
            continue; // a module the tester changed may well ask
        fail(check::closeswithoutasking, event,
             QStringLiteral("a module just opened, with nothing changed, to close without asking the user "
                            "(declare \"asksbeforeclosing\" when it always asks)"),
             QStringLiteral("it asked %1").arg(quoted(q.text)));
    }
}

bool testerrun::open()
{
    m_module = openmodule(QStringLiteral("opening its item"));
    // With no module the other steps have nothing to work on; the run goes straight to `finish`.
    if (!m_module)
        return false;
    // What the class declares as not applying to it counts from its first module on.
    for (const check c : declared(m_module->metaObject()))
        m_result.skipped.push_back(c);
    // The host and the class may name the same check. `unique` removes only neighbours that are
    // equal, hence the sort before it.
    std::sort(m_result.skipped.begin(), m_result.skipped.end());
    m_result.skipped.erase(std::unique(m_result.skipped.begin(), m_result.skipped.end()), m_result.skipped.end());
    // The answer is not used: a module that opened in the wrong place is reported, but can still
    // go through the other steps.
    infront(QStringLiteral("ke_explorer_activate"),
            QStringLiteral("the module opened for the selected item current and in front after its activation"));
    return true;
}

// Asks for title and status text twice each, to find answers that change by being asked, and
// compares the title with the title bar. A pair is compared only if both calls returned.
bool testerrun::answers()
{
    const std::optional<QString> title = ask<QString>("ke_overridetitle", [&] { return m_module->ke_overridetitle(); });
    const std::optional<QString> again = ask<QString>("ke_overridetitle", [&] { return m_module->ke_overridetitle(); });
    if (title && again && *title != *again)
        fail(check::answers, QStringLiteral("ke_overridetitle"),
             QStringLiteral("the same title when asked twice with nothing in between"),
             QStringLiteral("it answered %1, then %2").arg(quoted(*title), quoted(*again)));
    u_border_explorer* bar = explorer()->of_getexplorertitle();
    if (title && bar && explorer()->of_getcurrentmodule() == m_module) {
        const QString shown = bar->of_getheadertext();
        // An empty title means that the item's label is shown. The marker is cut from either one,
        // as the title bar must not carry it: a label "Orders (*)" wants "Orders".
        const QString wanted = cutmarker(title->isEmpty() ? label() : *title);
        if (shown != wanted)
            fail(check::answers, QStringLiteral("ke_overridetitle"),
                 QStringLiteral("the title bar to show the title it answers, %1").arg(quoted(wanted)),
                 QStringLiteral("the title bar shows %1").arg(quoted(shown)));
    }
    const std::optional<QString> status = ask<QString>("ke_getstatustext", [&] { return m_module->ke_getstatustext(); });
    const std::optional<QString> status2 =
        ask<QString>("ke_getstatustext", [&] { return m_module->ke_getstatustext(); });
    if (status && status2 && *status != *status2)
        fail(check::answers, QStringLiteral("ke_getstatustext"),
             QStringLiteral("the same text when asked twice with nothing in between"),
             QStringLiteral("it answered %1, then %2").arg(quoted(*status), quoted(*status2)));
    // Last in the step, so the answers above come from a module as it opened, and the steps below
    // get the prepared one.
    prepare();
    return n_explorer::of_islive(m_module);
}

bool testerrun::modes()
{
    const int slot = explorer()->of_getobjectindex(m_module);
    if (slot < 1)
        return false;
    // Kept to be put back at the end: preparation may have left the module in edit mode, and the
    // following steps should find it that way.
    const int recorded = explorer()->of_getslot(slot)->mode;
    for (const cmode mode : {cmode::edit, cmode::normal}) {
        const QString event = QStringLiteral("of_setmode(%1)").arg(static_cast<int>(mode));
        m_watch.of_setstep(event);
        explorer()->of_setmode(m_module, mode);
        testerwindow::of_settle();
        // Checked inside the loop because `collect` runs only when the step is over, after the
        // recorded mode is back, and would miss a marker that was wrong in between.
        checkmarker(event);
        if (!n_explorer::of_islive(m_module))
            return false;
    }
    explorer()->of_setmode(m_module, recorded);
    testerwindow::of_settle();
    return n_explorer::of_islive(m_module);
}

bool testerrun::history()
{
    const n_explorer_navigator* nav = explorer()->of_getnavigator();
    if (!nav || !n_explorer::of_islive(m_module))
        return n_explorer::of_islive(m_module);
    // Only a module that added points has places of its own to go back to.
    const int item = m_window.of_item(testerwindow::modulenode);
    // Copies, taken before stepping, since Back and Forward change the navigator's lists. The test
    // needs the current entry to be a point of this module and the entry behind it to be on the
    // same item. With points A and then B, Back must reach A and Forward must return to B.
    const historyentry left = nav->of_getcurrententry();
    const std::vector<historyentry> back = nav->of_getbackentries();
    if (!left.point || left.handle != item || back.empty() || back.front().handle != item)
        return true;
    return historystep(true, back.front()) && historystep(false, left);
}

// Makes one step through the toolbar's handler, the way a click does, and compares where the
// history ends up with `expected`. False ends the list of steps; a step that lands on the wrong
// entry is only reported.
bool testerrun::historystep(bool back, const historyentry& expected)
{
    const QString event = back ? QStringLiteral("Back to its own place") : QStringLiteral("Forward to its own place");
    m_watch.of_setstep(event);
    explorer()->ke_toolbar_buttonclicked(back ? n_explorer::back_button : n_explorer::forward_button, QString(),
                                         QString());
    testerwindow::of_settle();
    if (!infront(event, QStringLiteral("the module current, in front and its item selected")))
        return false;
    const n_explorer_navigator* nav = explorer()->of_getnavigator();
    // Going back leaves at least the place just left to go forward to. An empty Forward list means
    // that the module booked a new point while restoring the old one, which cuts off the way
    // forward.
    if (back && nav->of_getforwardcount() == 0) {
        fail(check::history, QStringLiteral("its history handler"),
             QStringLiteral("a point's state taken back without adding a point (Forward returns where the user was)"),
             QStringLiteral("the Forward list was emptied: it added a point while it was handed one"));
        return n_explorer::of_islive(m_module);
    }
    if (!(nav->of_getcurrententry() == expected)) {
        fail(check::history, event, QStringLiteral("the step to reach the place the module booked"),
             nav->of_getcurrententry().point ? QStringLiteral("the history is on another of its points")
                                             : QStringLiteral("the history is on its item without a point"));
        return true;
    }
    return n_explorer::of_islive(m_module);
}

bool testerrun::roundtrip()
{
    // Left early because the test is costly: it builds a second window and a second module.
    if (skipped(check::roundtrip))
        return true;
    const std::optional<QVariantMap> saved = savedstate(explorer(), testerwindow::modulenode);
    if (!saved)
        return n_explorer::of_islive(m_module);
    // Through the byte form, as a session file keeps it, into a window of its own.
    QString problem;
    // Encoding and parsing again makes the state pass through what a session file can hold, so a
    // value that does not survive this shows up as a difference. If parsing fails nothing is
    // restored, and `problem` carries the reason into the "not reopened" violation.
    const std::optional<QVariantMap> state = explorerstate::of_parse(explorer()->of_getstate().of_encode(), &problem);
    testerwindow other(m_result.classname);
    m_watch.of_setstep(QStringLiteral("ke_restorestate"));
    if (state)
        other.explorer()->of_restorestate(*state, &problem);
    testerwindow::of_settle();
    const QPointer<u_explorer> fresh = other.of_module(testerwindow::modulenode);
    const std::optional<QVariantMap> again =
        fresh ? savedstate(other.explorer(), testerwindow::modulenode) : std::nullopt;
    if (!fresh || !again)
        fail(check::roundtrip, QStringLiteral("ke_restorestate"),
             QStringLiteral("the saved window to reopen the module in a fresh window"),
             QStringLiteral("it was not reopened") + (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem));
    else if (*again != *saved)
        fail(check::roundtrip, QStringLiteral("ke_savestate/ke_restorestate"),
             QStringLiteral("a fresh module restored from %1 to save the same again").arg(json(*saved)),
             QStringLiteral("it saved %1").arg(json(*again)));
    const QStringList timers = testerleftovers::of_runningtimers(fresh);
    // Destroyed by hand instead of at the end of the scope, so that `checkdeleted` can look at the
    // restored module afterwards. The timers are read one line earlier, while the module is sure
    // not to have been taken down with its window.
    other.of_destroy();
    checkdeleted(fresh, QStringLiteral("closing the restored module's window"), timers);
    return n_explorer::of_islive(m_module);
}

// Tries twice to move the tree to the start item and expects the same answer both times: 1
// refuses, another value agrees. After a refusal the module must still be in front; after an
// agreement it must stay open in its tab while the tree moves on. For example, 1 and then 0 is
// reported as "it refused, then agreed".
bool testerrun::leave()
{
    const QString event = QStringLiteral("ke_explorer_selectionchanging");
    std::optional<int> first;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        testerexplorer* e = m_window.explorer();
        // Cleared before the selection, so a value found afterwards comes from this attempt. If it
        // is still empty the module was not asked.
        e->lastchanging.reset();
        m_window.of_select(testerwindow::startnode);
        if (!e->lastchanging)
            return n_explorer::of_islive(m_module); // not asked: nothing to judge
        const bool refused = *e->lastchanging == 1;
        if (first && *first != *e->lastchanging)
            fail(check::leaving, event, QStringLiteral("the same answer when asked again with nothing changed"),
                 *first == 1 ? QStringLiteral("it refused, then agreed") : QStringLiteral("it agreed, then refused"));
        first = *e->lastchanging;
        if (refused) {
            if (!n_explorer::of_islive(m_module)) {
                fail(check::leaving, event, QStringLiteral("a refusal to keep the module"),
                     QStringLiteral("it refused, but was closed or deleted"));
                return false;
            }
            infront(event, QStringLiteral("a refusal to keep the module current, in front and its item selected"));
            continue;
        }
        if (!n_explorer::of_islive(m_module)) {
            fail(check::leaving, event, QStringLiteral("leaving a module to keep it open in its tab"),
                 QStringLiteral("it was closed or deleted"));
            return false;
        }
        u_tv_explorer* tree = explorer()->of_getexplorertreeview();
        if (explorer()->of_getcurrentmodule() == m_module ||
            tree->of_selecteditem() != m_window.of_item(testerwindow::startnode))
            fail(check::leaving, event,
                 QStringLiteral("an agreement to let the tree move to %1").arg(quoted(testerwindow::startlabel())),
                 QStringLiteral("the tree is on %1 and the module is %2current")
                     .arg(quoted(tree->of_getlabel(tree->of_selecteditem())),
                          explorer()->of_getcurrentmodule() == m_module ? QString() : QStringLiteral("not ")));
        // Back to it: the same module, activated again; it fills the status bar when it says so.
        u_statusbar_explorer* status = explorer()->of_getexplorerstatusbar();
        // The invisible separators (U+2063) at both ends make it unlikely that a module writes the
        // same text itself. If the text is still there after activation, nobody filled the status
        // bar.
        const QString untouched = QStringLiteral("\u2063the tester's status text\u2063");
        if (status)
            status->of_settext(1, untouched);
        m_watch.of_setstep(QStringLiteral("selecting its item again"));
        // Returning to the module also puts the second attempt in the same starting position as
        // the first. As it is already open, `openmodule` demands the same object and not a new
        // tab.
        openmodule(QStringLiteral("selecting its item again"));
        infront(QStringLiteral("ke_explorer_activate"),
                QStringLiteral("the module current and in front after every selection of its item"));
        if (status && explorer()->of_getcurrentmodule() == m_module && status->of_gettext(1) == untouched)
            fail(check::answers, QStringLiteral("ke_overridestatusbar"),
                 QStringLiteral("a module that answers true to fill the status bar itself"),
                 QStringLiteral("the status bar still shows what was there before it was activated"));
        // The name set for the return trip would otherwise be attached to what happens in the
        // second attempt.
        m_watch.of_setstep(QStringLiteral("leaving"));
    }
    return n_explorer::of_islive(m_module);
}

// Closes the module's tab and holds the outcome against what the module answered. A refusal must
// leave it alive and in front, and must not contradict a `ke_canclose` of true; an agreement must
// close the tab and delete the module. After an agreement a new module is opened for close-all;
// after a refusal the old one serves.
bool testerrun::close()
{
    if (explorer()->of_getcurrentmodule() != m_module)
        m_window.of_select(testerwindow::modulenode);
    checkclosebutton();
    const std::optional<bool> may = ask<bool>("ke_canclose", [&] { return m_module->ke_canclose(); });
    const QString event = QStringLiteral("ke_explorer_closequery");
    // Questions collected earlier are thrown away next, so that `checkquestions` counts only those
    // asked because of this close.
    m_watch.of_setstep(event);
    (void)m_watch.of_takequestions();
    // Read now, because after closing there may be no module left to search for timers.
    const QStringList timers = testerleftovers::of_runningtimers(m_module);
    const int closed = explorer()->of_closemodule(m_module);
    testerwindow::of_settle();
    checkquestions(event);
    const bool live = n_explorer::of_islive(m_module);
    // The two refusals come first: -1 with the module gone contradicts itself, -1 with the module
    // alive is a proper refusal. After them a live module means that it agreed but its tab stayed.
    if (closed == -1 && !live) {
        fail(check::closing, event, QStringLiteral("an answer: −1 to stay open, anything else to be closed"),
             QStringLiteral("it answered −1 and closed or deleted itself while it was asked"));
    } else if (closed == -1) {
        if (may && *may)
            fail(check::closing, QStringLiteral("ke_canclose/ke_explorer_closequery"),
                 QStringLiteral("a module whose ke_canclose answers true (close-all closes it without asking) to "
                                "agree to close"),
                 QStringLiteral("ke_explorer_closequery refused"));
        infront(event, QStringLiteral("a refusal to keep the module current, in front and its item selected"));
        return true;
    } else if (live) {
        fail(check::closing, event, QStringLiteral("an agreement to let it go: its tab closed"),
             QStringLiteral("it is still open"));
        return true;
    }
    checkdeleted(m_module, QStringLiteral("closing its tab"), timers);
    // A new one for close-all.
    m_watch.of_setstep(QStringLiteral("opening its item again"));
    // The old tab is gone, so this selection has to create a module, and `openmodule` applies the
    // rules for a new one.
    m_module = openmodule(QStringLiteral("opening its item after it was closed"));
    if (!m_module)
        return false;
    infront(QStringLiteral("ke_explorer_activate"),
            QStringLiteral("the module opened for the selected item current and in front after its activation"));
    prepare();
    return n_explorer::of_islive(m_module);
}

// Closes through the controller's close-all, where the module's `ke_canclose` decides what is
// expected. True: it must be gone without having been asked. False with -1: it refused, so it must
// still be there and in front. False with another answer: it agreed, so it must be gone. If
// `ke_canclose` threw, there is nothing to hold the result against and the step is left out.
bool testerrun::closeall()
{
    const std::optional<bool> may = ask<bool>("ke_canclose", [&] { return m_module->ke_canclose(); });
    if (!may)
        return n_explorer::of_islive(m_module);
    (void)m_watch.of_takequestions();
    const QStringList timers = testerleftovers::of_runningtimers(m_module);
    const int answer = explorer()->ke_closeallmodules();
    testerwindow::of_settle();
    checkquestions(QStringLiteral("close-all"));
    const bool live = n_explorer::of_islive(m_module);
    if (*may && live)
        fail(check::closing, QStringLiteral("close-all"),
             QStringLiteral("a module whose ke_canclose answers true closed by close-all without being asked"),
             QStringLiteral("it is still open"));
    else if (!*may && answer == -1 && live)
        infront(QStringLiteral("close-all"),
                QStringLiteral("a module that refused close-all to stay current, in front and its item selected"));
    else if (!*may && answer == -1)
        fail(check::closing, QStringLiteral("ke_explorer_closequery"),
             QStringLiteral("an answer: −1 to stay open, anything else to be closed"),
             QStringLiteral("it refused close-all and closed or deleted itself"));
    else if (live)
        fail(check::closing, QStringLiteral("close-all"), QStringLiteral("an agreement to let it go: its tab closed"),
             QStringLiteral("it is still open"));
    if (!live)
        checkdeleted(m_module, QStringLiteral("close-all"), timers);
    return true;
}

// Closes what is still open, then compares widgets, timers and connections with the baseline. The
// comparison comes before the window is destroyed, so it shows what remains after the module alone
// has gone.
void testerrun::finish()
{
    // What still refuses goes unasked, as a host's forced close does.
    const QStringList timers = testerleftovers::of_runningtimers(m_module);
    if (n_explorer::of_islive(m_module)) {
        // Has to precede close-all, which would otherwise ask the module again and could be
        // refused again.
        explorer()->of_forceclose();
        explorer()->ke_closeallmodules();
        checkdeleted(m_module, QStringLiteral("closing its tab unasked (of_forceclose)"), timers);
    }
    testerwindow::of_settle();
    if (m_baseline && !skipped(check::leftovers)) {
        for (const QString& w : m_baseline->of_topwidgets())
            fail(check::leftovers, QStringLiteral("after it closed"), QStringLiteral("no top-level widget left"),
                 w + QStringLiteral(" is left"));
        for (const QString& t : m_baseline->of_timers())
            fail(check::leftovers, QStringLiteral("after it closed"), QStringLiteral("no timer left running"),
                 t + QStringLiteral(" is still running"));
        for (const QString& c : m_baseline->of_connections())
            fail(check::leftovers, QStringLiteral("after it closed"),
                 QStringLiteral("no connection left (connect with the module as context)"), c);
    }
    // Let go before the window is destroyed: the last `collect` then finds no module and leaves
    // the marker alone.
    m_module.clear();
    m_window.of_destroy();
}

// The settings of a tester, kept apart from the state of a run.
struct moduletester::Private {
    QString classname;
    std::vector<check> skipped;
    std::function<void(u_explorer&)> prepare;
};

moduletester::moduletester(const QString& as_classname) : d(std::make_unique<Private>())
{
    d->classname = as_classname;
}

moduletester::~moduletester() = default;

moduletester& moduletester::of_skip(check c)
{
    // Naming a check twice does no harm; `open` removes duplicates.
    d->skipped.push_back(c);
    return *this;
}

moduletester& moduletester::of_prepare(std::function<void(u_explorer&)> prepare)
{
    // Replaces a function given earlier; an empty one means no preparation.
    d->prepare = std::move(prepare);
    return *this;
}

moduletester::result moduletester::of_run()
{
    // Copies of the settings go into the run, so the tester keeps its own and can run again with a
    // new window.
    std::vector<check> skipped = d->skipped;
    testerrun run(d->classname, std::move(skipped), d->prepare);
    return run.of_run();
}

} // namespace zemexp

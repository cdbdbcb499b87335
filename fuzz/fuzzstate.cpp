// The saved-state decoder, and restoring what it accepts onto a real explorer view.

#include "fuzzlogic.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/shell/explorerview.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCoreApplication>

namespace zemexp::fuzz {

namespace {

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// A module that takes back whatever state it is handed, as a host's module would read it.
class statemodule : public u_explorer {
public:
    using u_explorer::u_explorer;
    // Whatever the last restore handed over goes out again here unchanged, so module state decoded
    // from the input ends up in the state the check saves from the window afterwards.
    void ke_savestate(QVariantMap& state) override { state = m_state; }
    void ke_restorestate(const QVariantMap& state) override
    {
        // The whole map is kept, then two keys are read with conversions a host might use. The
        // values may be missing or of another type; QVariant then gives an empty text or list.
        m_state = state;
        (void)state.value(q("text")).toString();
        (void)state.value(q("rows")).toList().size();
    }

private:
    QVariantMap m_state;
};

// Restoring reports bad input with one warning; thousands of inputs need no log of it.
class quietwarnings {
public:
    // qInstallMessageHandler returns the handler it replaces, which is kept so that the destructor
    // can put it back. The handler is process-wide, so Qt messages from other code are dropped too
    // while an object of this class lives.
    quietwarnings() : m_previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~quietwarnings() { qInstallMessageHandler(m_previous); }
    // A copy would put the old handler back when it is destroyed, while the first object still
    // counts on silence.
    quietwarnings(const quietwarnings&) = delete;
    quietwarnings& operator=(const quietwarnings&) = delete;

private:
    QtMessageHandler m_previous;
};

// Nodes 1..12 in two levels, some named by classes that are missing.
void filltable(n_svc_ds& ds)
{
    ds.of_setdataobject(q("explorer_tree"));
    const auto add = [&](int parent, int node, const char* cls) {
        // The row number that insertrow returns is the one all the following setitem calls must
        // use.
        const int r = ds.insertrow(0);
        ds.setitem(r, q("parentnode"), parent);
        ds.setitem(r, q("node"), node);
        ds.setitem(r, q("displaytext"), QStringLiteral("N%1").arg(node));
        ds.setitem(r, q("tabtext"), QStringLiteral("T%1").arg(node));
        ds.setitem(r, q("classname"), q(cls));
        ds.setitem(r, q("sortorder"), node);
        // Odd nodes are stored as expanded and even ones as collapsed, so both cases occur at each
        // level.
        ds.setitem(r, q("expanded"), node % 2);
    };
    for (int node = 1; node <= 4; ++node)
        add(0, node, node == 4 ? "u_missing" : "u_fuzzstate");
    // The parent is always one of nodes 1 to 3: node 5 goes under 3, node 6 under 1, node 7 under
    // 2. Node 4 stays without children.
    for (int node = 5; node <= 12; ++node)
        add(1 + node % 3, node, node == 7 ? "u_explorer_folders" : "u_fuzzstate");
}

// Returns a text for the first rule found broken, or an empty one. The checks run after restoring
// and again after reopening, so they may only ask for what holds in both situations.
QString checkview(const n_explorer& e)
{
    const u_sheets_explorer* sheets = e.of_getexplorersheets();
    if (sheets->of_gettabcount() > sheets->maxtabs())
        return QStringLiteral("%1 tabs open, more than the limit").arg(sheets->of_gettabcount());
    // Tabs count from 1, and a controller index below 1 means the tab's object is not among its
    // modules.
    for (int tab = 1; tab <= sheets->of_gettabcount(); ++tab) {
        if (e.of_getobjectindex(sheets->of_getobject(tab)) < 1)
            return QStringLiteral("tab %1 shows no module the controller knows").arg(tab);
    }
    u_explorer* current = e.of_getcurrentmodule();
    // Compared only while the current module is live, so a window left without one passes.
    if (n_explorer::of_islive(current) && sheets->of_getobject(sheets->of_getselectedindex()) != current)
        return q("the strip shows another module than the current one");
    if (const n_explorer_navigator* nav = e.of_getnavigator(); nav && nav->of_getbackcount() > nav->of_getmaxlist())
        return q("the Back list is longer than its limit");
    if (const n_explorer_navigator* nav = e.of_getnavigator()) {
        for (const std::vector<historyentry>& list : {nav->of_getbackentries(), nav->of_getforwardentries()}) {
            for (const historyentry& entry : list) {
                treeviewitem item;
                // Only entries with their point flag set must resolve to a tree item; getitem
                // answers 1 when it finds the handle.
                if (entry.point && e.of_getexplorertreeview()->getitem(entry.handle, item) != 1)
                    return q("a history point names no item of the tree");
            }
        }
    }
    if (e.of_getclosed().size() > static_cast<size_t>(n_explorer::maxclosed))
        return q("more closed modules remembered than the limit");
    return {};
}

} // namespace

QString checkstate(const QByteArray& bytes)
{
    // The static makes registration happen once per process, however many inputs are checked. It
    // has to come before the view is filled from rows naming this class.
    static const bool registered = registerModule<statemodule>(q("u_fuzzstate"));
    (void)registered;
    QString problem;
    const std::optional<explorerstate> st = explorerstate::of_decode(bytes, &problem);
    // Refusing an input is a valid outcome and ends the check, provided the decoder said why.
    if (!st)
        return problem.isEmpty() ? q("a refused state gave no reason") : QString();
    // What is written is read back as it was.
    const std::optional<explorerstate> again = explorerstate::of_decode(st->of_encode(), &problem);
    if (!again)
        return q("a state written back could not be read: ") + problem;
    if (!(*again == *st))
        return q("a state written back reads differently");

    // Declared before the table and the view so that it is destroyed after them and also covers
    // warnings from their destruction.
    const quietwarnings quiet;
    n_svc_ds table;
    filltable(table);
    explorerview view;
    view.resize(800, 600);
    view.of_setmodules(table);
    n_explorer& e = *view.of_getexplorer();
    const int result = e.of_restorestate(*st);
    // All three answers from -1 to 1 are accepted, and the window must be consistent after any of
    // them.
    if (result < -1 || result > 1)
        return QStringLiteral("of_restorestate answered %1").arg(result);
    if (QString broken = checkview(e); !broken.isEmpty())
        return q("after restoring: ") + broken;
    // The window's own state, saved again, is one this library reads without complaint.
    const std::optional<explorerstate> saved = explorerstate::of_decode(e.of_getstate().of_encode(), &problem);
    // Stricter than the round trip above: here a state that decodes but leaves a problem text
    // fails as well.
    if (!saved || !problem.isEmpty())
        return q("the restored window's state reads with problems: ") + problem;
    // Stops at the first reopen that does not answer 1, since a module that cannot be reopened
    // might otherwise keep the loop running.
    while (!e.of_getclosed().empty() && e.of_reopenclosedmodule() == 1) {
    }
    if (QString broken = checkview(e); !broken.isEmpty())
        return q("after reopening: ") + broken;
    e.of_forceclose();
    e.ke_closeallmodules();
    // No event loop runs between inputs here, so objects waiting on deleteLater are deleted by
    // hand; otherwise they would pile up over a long run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {};
}

} // namespace zemexp::fuzz

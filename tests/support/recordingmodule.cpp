/*
 * Implements a test module that writes the shell's callbacks to one shared event list and answers
 * them from fields the test sets. A handler first runs its hook or base method if it has one,
 * copies its answer to a local, then calls log(), which appends the entry and last of all runs any
 * armed misbehaviour. That step may delete the module, so nothing after log() may touch a member.
 * The event list, close question counts and creation hook are function statics shared by all
 * instances, so they outlive each module and keep their contents until a test resets them.
 */
#include "recordingmodule.h"

#include <zemexp/core/moduleregistry.h>

#include <QApplication>

#include <utility>

namespace zemexp::test {

QStringList& eventlog()
{
    static QStringList log;
    return log;
}

std::map<int, int>& closequestions()
{
    static std::map<int, int> asked;
    return asked;
}

std::function<void(recordingmodule&)>& oncreated()
{
    static std::function<void(recordingmodule&)> hook;
    return hook;
}

namespace {
int nextserial()
{
    static int n = 0;
    return ++n;
}
} // namespace

recordingmodule::recordingmodule(QWidget* parent) : u_explorer(parent), serial(nextserial())
{
    // Logged before the hook runs, so "create" precedes whatever the hook logs. Misbehaviour is
    // still empty here and can't fire on "create".
    log("create");
    if (oncreated())
        oncreated()(*this);
}

recordingmodule::~recordingmodule() = default;

void recordingmodule::log(const char* event)
{
    eventlog().push_back(QString::fromLatin1(event) + QLatin1Char('@') + QString::number(nodeid()));
    // Last: the misbehaviour may delete this module. Every event reads its answer before logging.
    misbehave(event);
}

void recordingmodule::misbehave(const char* event)
{
    // Moves the callable out and clears the field before the call, so a nested event can't run it
    // twice and the callable outlives a module it deletes.
    if (misbehaviour && misbehaveat == QLatin1String(event))
        std::exchange(misbehaviour, nullptr)();
}

bool recordingmodule::ke_canclose()
{
    const bool answer = canclose;
    log("canclose");
    return answer;
}

void recordingmodule::ke_explorer_activate()
{
    ++activations;
    if (onactivate)
        onactivate();
    log("activate");
}

int recordingmodule::ke_explorer_closequery()
{
    ++closequeries;
    ++closequestions()[serial];
    if (onclosequery)
        onclosequery();
    const int answer = closequeryanswer;
    log("closequery");
    return answer;
}

void recordingmodule::ke_explorer_initialize()
{
    log("initialize");
}

int recordingmodule::ke_explorer_selectionchanging()
{
    const int answer = selectionchanginganswer;
    log("selectionchanging");
    return answer;
}

QString recordingmodule::ke_getstatustext()
{
    QString answer = statustext;
    log("getstatustext");
    return answer;
}

QString recordingmodule::ke_overridetitle()
{
    QString answer = u_explorer::ke_overridetitle();
    log("overridetitle");
    return answer;
}

bool recordingmodule::ke_overridestatusbar(u_statusbar* /*auo_statusbar*/)
{
    const bool answer = overridestatus;
    log("overridestatusbar");
    return answer;
}

void recordingmodule::ke_explorer_gotfocus()
{
    focusatgotfocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    log("gotfocus");
}

void recordingmodule::ke_postopen()
{
    u_explorer::ke_postopen();
    log("postopen");
}

void recordingmodule::ke_savestate(QVariantMap& state)
{
    u_explorer::ke_savestate(state);
    // Keys in savedstate replace equal keys from the base.
    state.insert(savedstate);
    misbehave("savestate");
}

void recordingmodule::ke_restorestate(const QVariantMap& state)
{
    u_explorer::ke_restorestate(state);
    misbehave("restorestate");
}

staticrecordingmodule::staticrecordingmodule(QWidget* parent) : recordingmodule(parent)
{
    staticclass = true;
}

void registertestmodules()
{
    registerModule<recordingmodule>(QStringLiteral("u_rec"));
    registerModule<staticrecordingmodule>(QStringLiteral("u_rec_static"));
}

} // namespace zemexp::test

// Sessions: restoring the open modules of a saved state, and writing the state.

#include "benchsupport.h"
#include "libshell.h"
#include "paintwait.h"
#include "rawshell.h"

#include <zemexp/shell/explorersession.h>
#include <zemexp/controller/explorerstate.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCoreApplication>
#include <QTabBar>
#include <QTemporaryDir>

namespace zxbench {

namespace {

// Modules open in the saved state, the first included.
constexpr int sessionmodules = 20;

struct sessionstate {
    int n = 0;
    std::unique_ptr<libshell> shell;
    zemexp::explorerstate state; // the window with items first .. first + 19 open
};
std::unique_ptr<sessionstate> cache;

// Items first + 1 .. first + 19 through tree selections, as a user opens them one by one.
void openbytree(libshell& s)
{
    const int first = s.tree->of_firsthandle();
    for (int h = first + 1; h < first + sessionmodules; ++h)
        s.tree->selectitem(h);
}

// Back to a freshly filled window with only the first module open, as a host restores right after
// filling the tree (so a restore also pays for the node lookups it needs first; untimed).
void backtofirst(libshell& s)
{
    s.explorer->ke_closeallmodules();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.explorer->of_populatemodules();
    settle();
}

sessionstate& sessionfor(int n)
{
    if (!cache || cache->n != n) {
        cache.reset();
        auto st = std::make_unique<sessionstate>();
        st->n = n;
        st->shell = std::make_unique<libshell>();
        st->shell->explorer->of_setmodules(datafor(n).table);
        st->shell->explorer->of_populatemodules();
        st->shell->explorer->of_forceclose(); // the untimed resets ask nobody
        settle();
        openbytree(*st->shell);
        st->state = st->shell->explorer->of_getstate();
        backtofirst(*st->shell);
        cache = std::move(st);
    }
    return *cache;
}

int paintshell(libshell& s)
{
    return paintuntil({s.tree->viewport(), s.sheets->tabBar(), s.sheets->currentWidget()});
}

void checkopen(benchmark::State& state, const libshell& s)
{
    if (s.sheets->of_gettabcount() != sessionmodules)
        fail(state, QStringLiteral("%1 tabs open, expected %2").arg(s.sheets->of_gettabcount()).arg(sessionmodules));
}

// The baseline the restore is held to: the same 20 modules opened through 19 tree selections.
void BM_Lib_OpenTwentyByTree(benchmark::State& state)
{
    libshell& s = *sessionfor(static_cast<int>(state.range(0))).shell;
    const int prompts = promptcount();
    for (auto _ : state) {
        const auto t0 = starttimed();
        openbytree(s);
        paintshell(s);
        state.SetIterationTime(endtimed(t0));
        checkopen(state, s);
        backtofirst(s);
    }
    if (promptcount() != prompts)
        fail(state, QStringLiteral("the shell showed a message box"));
}

void BM_Lib_RestoreTwenty(benchmark::State& state)
{
    sessionstate& st = sessionfor(static_cast<int>(state.range(0)));
    libshell& s = *st.shell;
    const int prompts = promptcount();
    for (auto _ : state) {
        const auto t0 = starttimed();
        const int r = s.explorer->of_restorestate(st.state);
        paintshell(s);
        state.SetIterationTime(endtimed(t0));
        checkopen(state, s);
        if (r != 1)
            fail(state, QStringLiteral("the state was not fully applied (%1)").arg(r));
        backtofirst(s);
    }
    if (promptcount() != prompts)
        fail(state, QStringLiteral("the shell showed a message box"));
}

// What a debounced write costs the window's thread: the state of 20 open modules and the whole
// tree gathered and encoded, handed to the writer (`wait`: and until it is on disk).
void writestate(benchmark::State& state, bool wait)
{
    libshell& s = *sessionfor(static_cast<int>(state.range(0))).shell;
    openbytree(s);
    settle();
    QTemporaryDir dir;
    zemexp::explorersession session(s.explorer, dir.filePath(QStringLiteral("session.json")));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = starttimed();
        const int r = wait ? session.of_save() : session.of_savebackground();
        state.SetIterationTime(endtimed(t0));
        session.of_flush();
        if (r != 1) {
            fail(state, QStringLiteral("the state could not be written"));
            break;
        }
    }
    bytes = s.explorer->of_getstate().of_encode().size();
    state.counters["bytes"] = double(bytes);
    checkopen(state, s);
    backtofirst(s);
}

void BM_Lib_WriteState(benchmark::State& state)
{
    writestate(state, false);
}
void BM_Lib_WriteStateToDisk(benchmark::State& state)
{
    writestate(state, true);
}

} // namespace

void registersessioncases(int n)
{
    // The untimed resets cost about as much as the timed part; a short minimum is enough.
    const auto timed = [n](const char* name, void (*fn)(benchmark::State&)) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Unit(benchmark::kMicrosecond);
        if (const double t = mintime(0.1); t > 0)
            b->MinTime(t);
        return b;
    };
    timed("BM_Lib_OpenTwentyByTree", BM_Lib_OpenTwentyByTree);
    timed("BM_Lib_RestoreTwenty", BM_Lib_RestoreTwenty);
    timed("BM_Lib_WriteState", BM_Lib_WriteState);
    timed("BM_Lib_WriteStateToDisk", BM_Lib_WriteStateToDisk);
}

void dropsessionshells()
{
    cache.reset();
}

} // namespace zxbench

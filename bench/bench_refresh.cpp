// Refreshing the module table with modules open, against a plain populate of the same table.

#include "benchsupport.h"
#include "flatmodel.h"

#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QTreeView>

#include <unordered_map>

namespace zxbench {

namespace {

constexpr int openmodules = 20;

// A window showing the table with 20 modules open through tree selections (untimed).
std::unique_ptr<libshell> openwindow(const treedata& d)
{
    auto s = std::make_unique<libshell>();
    s->explorer->of_setmodules(d.table);
    s->explorer->of_populatemodules();
    const int first = s->tree->of_firsthandle();
    for (int k = 1; k < openmodules; ++k)
        s->tree->selectitem(first + k);
    settle();
    return s;
}

// The same table again, and the tree rebuilt with the 20 modules rebound, the selection, history
// and expansion kept, painted.
void BM_Lib_Refresh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    std::int64_t activations = 0; // during the refresh: the module in front stays, nothing is activated
    for (auto _ : state) {
        auto s = openwindow(d);
        const std::int64_t before = benchmodule::activations;
        const auto t0 = starttimed();
        s->explorer->of_setmodules(d.table);
        s->explorer->of_refreshmodules();
        paintuntil(s->tree->viewport());
        state.SetIterationTime(endtimed(t0));
        activations += benchmodule::activations - before;
        if (s->tree->of_count() != n || s->sheets->of_gettabcount() != openmodules)
            fail(state, QStringLiteral("%1 items and %2 tabs after the refresh")
                            .arg(s->tree->of_count())
                            .arg(s->sheets->of_gettabcount()));
    }
    state.counters["rows"] = n;
    state.counters["activations"] = double(activations);
}

// Twin: a new flat model over the same rows put in the view, every item with children expanded,
// the selected node found again by its id and selected, painted.
void BM_Raw_Refresh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    for (auto _ : state) {
        auto* view = new QTreeView;
        auto s = std::make_unique<rawshell>(view);
        auto* first = new flatmodel(d.rows, view);
        view->setModel(first);
        first->expandparents(view);
        view->setCurrentIndex(first->displayindex(openmodules - 1));
        paintuntil(view->viewport());
        const auto t0 = starttimed();
        std::unordered_map<int, int> rowofnode;
        rowofnode.reserve(d.rows.size());
        for (size_t i = 0; i < d.rows.size(); ++i)
            rowofnode.emplace(d.rows[i].node, static_cast<int>(i));
        auto* model = new flatmodel(d.rows, view);
        view->setModel(model);
        delete first;
        model->expandparents(view);
        view->setCurrentIndex(model->displayindex(openmodules - 1));
        paintuntil(view->viewport());
        state.SetIterationTime(endtimed(t0));
        benchmark::DoNotOptimize(rowofnode.size());
    }
    state.counters["rows"] = n;
}

} // namespace

void registerrefreshcases(int n)
{
    const auto timed = [n](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    timed("BM_Lib_Refresh", BM_Lib_Refresh);
    timed("BM_Raw_Refresh", BM_Raw_Refresh);
}

} // namespace zxbench

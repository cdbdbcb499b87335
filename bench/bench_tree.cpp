// Populating the navigation tree, and what the populated tree keeps in memory.

#include "benchsupport.h"
#include "flatmodel.h"

#include <zemexp/panes/u_tv_explorer.h>

#include <QTreeView>
#include <QTreeWidget>

#include <unordered_map>

namespace zxbench {

namespace {

// ---- the timed phases: from the rows to the first painted tree ---------------------------

void libfill(libshell& s, const treedata& d)
{
    s.explorer->of_setmodules(d.table);
    s.explorer->of_populatemodules();
    paintuntil(s.tree->viewport());
}

// What the library's first fill shows besides the tree: its first item current, that item's module
// in a new tab in front, title and status text (as the bare start-up twin does).
void openfirst(rawshell& s, const QModelIndex& first)
{
    s.tree->setCurrentIndex(first);
    const QString label = first.data().toString();
    auto* module = new benchmodule;
    s.tabs->addTab(module, label);
    s.tabs->setCurrentWidget(module);
    s.title->setText(label);
    s.statuslabel->setText(QStringLiteral("Ready"));
}

// Twin: a flat-array model over the same rows, every item with children expanded (as the module
// table asks), the first item opened, painted.
void flatfill(rawshell& s, const treedata& d)
{
    auto* model = new flatmodel(d.rows, s.tree);
    s.tree->setModel(model);
    model->expandparents(s.tree);
    openfirst(s, model->displayindex(0));
    paintuntil(s.tree->viewport());
}

// Twin, the usual way: the same model, but expandAll(), which also records every leaf as expanded.
void flatfillexpandall(rawshell& s, const treedata& d)
{
    auto* model = new flatmodel(d.rows, s.tree);
    s.tree->setModel(model);
    s.tree->expandAll();
    openfirst(s, model->displayindex(0));
    paintuntil(s.tree->viewport());
}

// Twin: item widgets for the same rows, built detached and handed over in one call, every item
// with children expanded, the first item opened, painted.
void widgetfill(rawshell& s, QTreeWidget* tw, const treedata& d)
{
    const size_t n = d.rows.size();
    std::vector<QTreeWidgetItem*> items(n);
    std::unordered_map<int, QTreeWidgetItem*> itemofnode;
    itemofnode.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        items[i] = new QTreeWidgetItem;
        items[i]->setText(0, d.rows[i].label);
        itemofnode.emplace(d.rows[i].node, items[i]);
    }
    QList<QTreeWidgetItem*> top;
    for (size_t i = 0; i < n; ++i) {
        const auto it = itemofnode.find(d.rows[i].parent);
        if (it == itemofnode.end())
            top.push_back(items[i]);
        else
            it->second->addChild(items[i]);
    }
    tw->addTopLevelItems(top);
    for (QTreeWidgetItem* item : items) {
        if (item->childCount() > 0)
            item->setExpanded(true);
    }
    openfirst(s, tw->model()->index(0, 0));
    paintuntil(tw->viewport());
}

void checkcount(benchmark::State& state, int got, int n, const char* what)
{
    if (got != n)
        fail(state, QStringLiteral("%1 holds %2 items, expected %3").arg(QLatin1String(what)).arg(got).arg(n));
}

// ---- populate ----------------------------------------------------------------------------

void BM_Lib_Populate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    for (auto _ : state) {
        auto s = std::make_unique<libshell>();
        const auto t0 = starttimed();
        libfill(*s, d);
        state.SetIterationTime(endtimed(t0));
        checkcount(state, s->tree->of_count(), n, "the library tree");
    }
    state.counters["rows"] = n;
}

void BM_Raw_Populate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    for (auto _ : state) {
        auto* view = new QTreeView;
        auto s = std::make_unique<rawshell>(view);
        const auto t0 = starttimed();
        flatfill(*s, d);
        state.SetIterationTime(endtimed(t0));
        checkcount(state, static_cast<flatmodel*>(view->model())->itemcount(), n, "the flat model");
    }
    state.counters["rows"] = n;
}

void BM_Raw_PopulateExpandAll(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    for (auto _ : state) {
        auto* view = new QTreeView;
        auto s = std::make_unique<rawshell>(view);
        const auto t0 = starttimed();
        flatfillexpandall(*s, d);
        state.SetIterationTime(endtimed(t0));
        checkcount(state, static_cast<flatmodel*>(view->model())->itemcount(), n, "the flat model");
    }
    state.counters["rows"] = n;
}

void BM_Raw_PopulateTreeWidget(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    for (auto _ : state) {
        auto* tw = new QTreeWidget;
        auto s = std::make_unique<rawshell>(tw);
        const auto t0 = starttimed();
        widgetfill(*s, tw, d);
        state.SetIterationTime(endtimed(t0));
        checkcount(state, tw->topLevelItemCount(), 10, "the tree widget's top level");
    }
    state.counters["rows"] = n;
}

// ---- memory ------------------------------------------------------------------------------

// The heap the populated tree holds once painted and settled, per node. The library's table copy
// is taken before the first reading: it is the module table, not the tree.
void BM_Lib_TreeMemory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    double perNode = 0;
    for (auto _ : state) {
        auto s = std::make_unique<libshell>();
        s->explorer->of_setmodules(d.table);
        settle();
        const std::int64_t before = heapinuse();
        const auto t0 = starttimed();
        s->explorer->of_populatemodules();
        paintuntil(s->tree->viewport());
        state.SetIterationTime(endtimed(t0));
        settle();
        perNode = double(heapinuse() - before) / n;
        checkcount(state, s->tree->of_count(), n, "the library tree");
    }
    state.counters["bytes_per_node"] = perNode;
}

void BM_Raw_TreeMemory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const treedata& d = datafor(n);
    double perNode = 0;
    for (auto _ : state) {
        auto* view = new QTreeView;
        auto s = std::make_unique<rawshell>(view);
        settle();
        const std::int64_t before = heapinuse();
        const auto t0 = starttimed();
        flatfill(*s, d);
        state.SetIterationTime(endtimed(t0));
        settle();
        perNode = double(heapinuse() - before) / n;
    }
    state.counters["bytes_per_node"] = perNode;
}

} // namespace

void registertreecases(int n)
{
    const auto timed = [n](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    timed("BM_Lib_Populate", BM_Lib_Populate);
    timed("BM_Raw_Populate", BM_Raw_Populate);
    timed("BM_Raw_PopulateExpandAll", BM_Raw_PopulateExpandAll);
    timed("BM_Raw_PopulateTreeWidget", BM_Raw_PopulateTreeWidget);
    // One reading per repetition: the heap delta does not need averaging over iterations.
    timed("BM_Lib_TreeMemory", BM_Lib_TreeMemory)->Iterations(1);
    timed("BM_Raw_TreeMemory", BM_Raw_TreeMemory)->Iterations(1);
}

} // namespace zxbench

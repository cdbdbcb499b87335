// Activating, opening and closing modules, and the folder module's listing.

#include "benchsupport.h"
#include "flatmodel.h"

#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/modules/u_explorer_folders.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCoreApplication>
#include <QAbstractListModel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeView>

namespace zxbench {

namespace {

// Modules open while a module is activated or a new one opened.
constexpr int openmodules = 20;
// Close-all keeps the first module, so one more is open for it to close 20.
constexpr int closemodules = 20;
// Items selected in the cases, as offsets from the first handle (all open by then).
constexpr int itema = 5;
constexpr int itemb = 10;
constexpr int itemnew = 40;

// ---- shells kept for one size ----------------------------------------------------------------

struct libstate {
    int n = 0;
    std::unique_ptr<libshell> shell;
};
struct rawstate {
    int n = 0;
    std::unique_ptr<rawshell> shell;
    flatmodel* model = nullptr;
};
std::unique_ptr<libstate> libcache;
std::unique_ptr<rawstate> rawcache;

libshell& libfor(int n)
{
    const treedata& d = datafor(n);
    if (!libcache || libcache->n != n) {
        libcache.reset();
        auto st = std::make_unique<libstate>();
        st->n = n;
        st->shell = std::make_unique<libshell>();
        st->shell->explorer->of_setmodules(d.table);
        st->shell->explorer->of_populatemodules();
        settle();
        libcache = std::move(st);
    }
    return *libcache->shell;
}

rawstate& rawfor(int n)
{
    const treedata& d = datafor(n);
    if (!rawcache || rawcache->n != n) {
        rawcache.reset();
        auto st = std::make_unique<rawstate>();
        st->n = n;
        auto* view = new QTreeView;
        st->shell = std::make_unique<rawshell>(view);
        st->model = new flatmodel(d.rows, view);
        view->setModel(st->model);
        st->model->expandparents(view);
        settle();
        rawcache = std::move(st);
    }
    return *rawcache;
}

// Opens modules through tree selections until `count` tabs are open.
void libopenupto(libshell& s, int count)
{
    const int first = s.tree->of_firsthandle();
    for (int h = first + 1; s.sheets->of_gettabcount() < count && h < first + s.tree->of_count(); ++h)
        s.tree->selectitem(h);
    settle();
}

void rawopenupto(rawstate& r, int count)
{
    // Tab k shows the item k places after the first, as in the library case.
    QTabWidget* tabs = r.shell->tabs;
    while (tabs->count() < count) {
        auto* w = new benchmodule;
        tabs->addTab(w, r.model->displayindex(tabs->count()).data().toString());
        tabs->setCurrentWidget(w);
    }
    settle();
}

// What the user waits for after a click: the tree, the tab strip and the module in front (the title
// and status bar are painted in the same pass; a title pane's frame itself need not repaint).
int paintlib(libshell& s)
{
    return paintuntil({s.tree->viewport(), s.sheets->tabBar(), s.sheets->currentWidget()});
}
int paintraw(rawshell& s)
{
    return paintuntil({s.tree->viewport(), s.tabs->tabBar(), s.tabs->currentWidget()});
}

// Widgets that never painted mean the case waited for the wrong ones; it says so.
void countunpainted(benchmark::State& state, std::int64_t& total, int unpainted)
{
    total += unpainted;
    state.counters["unpainted"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
}

QString labelof(const libshell& s, int handle)
{
    zemexp::treeviewitem item;
    s.tree->getitem(handle, item);
    return item.Label;
}

void checkprompts(benchmark::State& state, int before)
{
    if (promptcount() != before)
        fail(state, QStringLiteral("the shell showed %1 message box(es)").arg(promptcount() - before));
}

// ---- activate an open module ---------------------------------------------------------------

void BM_Lib_Activate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    libshell& s = libfor(n);
    libopenupto(s, openmodules);
    const int first = s.tree->of_firsthandle();
    const int a = first + itema;
    const int b = first + itemb;
    s.tree->selectitem(a);
    settle();
    const int prompts = promptcount();
    bool toa = false;
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        const int h = toa ? a : b;
        toa = !toa;
        const auto t0 = starttimed();
        const int r = s.tree->selectitem(h);
        const int left = paintlib(s);
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        settle(); // the event loop runs between two clicks
        if (r != 1 || s.tree->of_selecteditem() != h) {
            fail(state, QStringLiteral("selecting item %1 was refused").arg(h));
            break;
        }
    }
    if (s.sheets->of_gettabcount() != openmodules)
        fail(state, QStringLiteral("%1 tabs open, expected %2").arg(s.sheets->of_gettabcount()).arg(openmodules));
    checkprompts(state, prompts);
}

void BM_Raw_Activate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    rawstate& r = rawfor(n);
    rawopenupto(r, openmodules);
    rawshell& s = *r.shell;
    // The same nodes the library case selects (handles first + itema, first + itemb).
    const QModelIndex ia = r.model->displayindex(itema);
    const QModelIndex ib = r.model->displayindex(itemb);
    QWidget* wa = s.tabs->widget(itema);
    QWidget* wb = s.tabs->widget(itemb);
    const QString ta = ia.data().toString();
    const QString tb = ib.data().toString();
    const QString ready = QStringLiteral("Ready");
    s.tree->setCurrentIndex(ia);
    s.tabs->setCurrentWidget(wa);
    settle();
    bool toa = false;
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        // Twin: the tree's current item, the tab in front, title and status text, painted.
        const auto t0 = starttimed();
        s.tree->setCurrentIndex(toa ? ia : ib);
        s.tabs->setCurrentWidget(toa ? wa : wb);
        s.title->setText(toa ? ta : tb);
        s.statuslabel->setText(ready);
        const int left = paintraw(s);
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        toa = !toa;
        settle();
    }
}

// ---- open a new module -------------------------------------------------------------------------

void BM_Lib_OpenModule(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    libshell& s = libfor(n);
    libopenupto(s, openmodules);
    const int first = s.tree->of_firsthandle();
    const int a = first + itema;
    const int fresh = first + itemnew;
    s.tree->selectitem(a);
    settle();
    const QString label = labelof(s, fresh);
    const int prompts = promptcount();
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        const auto t0 = starttimed();
        const int r = s.tree->selectitem(fresh);
        const int left = paintlib(s);
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        zemexp::u_explorer* m = s.explorer->of_getcurrentmodule();
        if (r != 1 || s.sheets->of_gettabcount() != openmodules + 1 || !m ||
            s.sheets->tabText(s.sheets->currentIndex()) != label) {
            fail(state, QStringLiteral("selecting item %1 did not open its module in a new tab").arg(fresh));
            break;
        }
        s.explorer->ke_closemodule();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.tree->selectitem(a);
        settle();
    }
    checkprompts(state, prompts);
}

void BM_Raw_OpenModule(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    rawstate& r = rawfor(n);
    rawopenupto(r, openmodules);
    rawshell& s = *r.shell;
    QWidget* wa = s.tabs->widget(itema);
    const QModelIndex ia = r.model->displayindex(itema);
    const QModelIndex inew = r.model->displayindex(itemnew);
    s.tree->setCurrentIndex(ia);
    s.tabs->setCurrentWidget(wa);
    settle();
    const QString label = inew.data().toString();
    const QString ready = QStringLiteral("Ready");
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        // Twin: the tree's current item, a new module widget in a new tab in front, title and
        // status text, painted.
        const auto t0 = starttimed();
        s.tree->setCurrentIndex(inew);
        auto* w = new benchmodule;
        s.tabs->addTab(w, label);
        s.tabs->setCurrentWidget(w);
        s.title->setText(label);
        s.statuslabel->setText(ready);
        const int left = paintraw(s);
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        s.tabs->removeTab(s.tabs->indexOf(w));
        delete w;
        s.tree->setCurrentIndex(ia);
        s.tabs->setCurrentWidget(wa);
        settle();
    }
}

// ---- close all ---------------------------------------------------------------------------

void BM_Lib_CloseAll(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    libshell& s = libfor(n);
    const int prompts = promptcount();
    std::int64_t activations = 0;
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        libopenupto(s, closemodules + 1);
        if (s.sheets->of_gettabcount() != closemodules + 1) {
            fail(state, QStringLiteral("could not open %1 modules").arg(closemodules + 1));
            break;
        }
        const std::int64_t before = benchmodule::activations;
        const auto t0 = starttimed();
        const int r = s.explorer->ke_closeallmodules();
        const int left = paintlib(s);
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        activations += benchmodule::activations - before;
        if (r != 1 || s.sheets->of_gettabcount() != 1) {
            fail(state, QStringLiteral("close-all left %1 tabs").arg(s.sheets->of_gettabcount()));
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Modules the shell activated on the way, per close-all.
    state.counters["activations"] = benchmark::Counter(double(activations), benchmark::Counter::kAvgIterations);
    checkprompts(state, prompts);
}

void BM_Raw_CloseAll(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    rawstate& r = rawfor(n);
    rawshell& s = *r.shell;
    const QModelIndex ifirst = r.model->displayindex(0);
    const QString firstlabel = ifirst.data().toString();
    const QString ready = QStringLiteral("Ready");
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        rawopenupto(r, closemodules + 1);
        // The last tab opened is in front, its item current, as after the library's openings.
        s.tree->setCurrentIndex(r.model->displayindex(closemodules));
        settle();
        // Twin: tabs closed right to left (disposed of as the library does), then the tree, title
        // and status follow the tab that stays, painted.
        const auto t0 = starttimed();
        for (int i = s.tabs->count() - 1; i >= 1; --i) {
            QWidget* w = s.tabs->widget(i);
            s.tabs->removeTab(i);
            w->hide();
            w->deleteLater();
        }
        s.tree->setCurrentIndex(ifirst);
        s.title->setText(firstlabel);
        s.statuslabel->setText(ready);
        const int left = paintraw(s);
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- the folder module's listing ---------------------------------------------------------------

// Home, then Folders (the folder module) with `children` children in a shuffled order.
struct folderdata {
    int children = 0;
    std::vector<genrow> rows;
    zemexp::n_svc_ds table;
    QStringList labels; // the children's labels in tree order
};

std::unique_ptr<folderdata> foldercache;

const folderdata& folders(int children)
{
    if (!foldercache || foldercache->children != children) {
        foldercache.reset();
        auto f = std::make_unique<folderdata>();
        f->children = children;
        // Shuffled first, then made row by row: a host's texts are created in the order it reads its rows.
        std::vector<int> order(static_cast<size_t>(children));
        for (int k = 0; k < children; ++k)
            order[static_cast<size_t>(k)] = k;
        rng r(0xF01DE25u);
        shuffle(order, r);
        std::vector<genrow> kids;
        for (const int k : order)
            kids.push_back({2, 3 + k, QStringLiteral("Item %1").arg(k + 1), QStringLiteral("u_bench"), 0, false});
        f->rows.push_back({0, 1, QStringLiteral("Home"), QStringLiteral("u_bench"), 1, true});
        f->rows.push_back({0, 2, QStringLiteral("Folders"), QStringLiteral("u_explorer_folders"), 2, true});
        for (const genrow& g : kids) {
            f->rows.push_back(g);
            f->labels.push_back(g.label); // null sort orders keep row order among siblings
        }
        filltable(f->table, f->rows);
        foldercache = std::move(f);
    }
    return *foldercache;
}

zemexp::u_svc_lv* folderlist(libshell& s)
{
    auto* m = qobject_cast<zemexp::u_explorer_folders*>(s.explorer->of_getcurrentmodule());
    return m ? m->lv_1 : nullptr;
}

QString firstlabel(const zemexp::u_svc_lv* list)
{
    zemexp::listviewitem item;
    return list->getitem(1, item) == 1 ? item.Label : QString();
}

void BM_Lib_FolderListing(benchmark::State& state)
{
    const folderdata& d = folders(static_cast<int>(state.range(0)));
    libshell s;
    s.explorer->of_setmodules(d.table);
    s.explorer->of_populatemodules();
    const int home = s.tree->of_firsthandle();
    const int folder = s.tree->finditem(zemexp::tvnavigation::nexttreeitem, home);
    // The module opens once, outside the timed part; each iteration lists the node again.
    s.tree->selectitem(folder);
    settle();
    zemexp::u_svc_lv* list = folderlist(s);
    if (!list || labelof(s, folder) != QStringLiteral("Folders")) {
        fail(state, QStringLiteral("the folder module did not open"));
        return;
    }
    const int prompts = promptcount();
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        s.tree->selectitem(home);
        settle();
        const auto t0 = starttimed();
        s.tree->selectitem(folder);
        const int left = paintuntil({list->viewport(), s.tree->viewport()});
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
        if (folderlist(s) != list || list->totalitems() != d.children || firstlabel(list) != d.labels.front()) {
            fail(state, QStringLiteral("the folder module lists %1 items").arg(list->totalitems()));
            break;
        }
    }
    checkprompts(state, prompts);
}

// The library list's look: large icons on a fixed grid, captions wrapped below.
void iconlist(QListView* list)
{
    list->setViewMode(QListView::IconMode);
    list->setUniformItemSizes(true);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setWrapping(true);
    list->setWordWrap(true);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(112, 72));
    list->setSpacing(4);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
}

// The minimal list model a developer would write: label and item data per row, filled in one reset.
class labelmodel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void fill(const QStringList& labels, const std::vector<qint64>& data)
    {
        beginResetModel();
        m_labels = labels;
        m_data = data;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_labels.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_labels.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_labels[index.row()];
        if (role == Qt::UserRole)
            return m_data[static_cast<size_t>(index.row())];
        return {};
    }

private:
    QStringList m_labels;
    std::vector<qint64> m_data;
};

// A twin's window: the tree of the same rows (Home, then Folders and its children, expanded) beside
// a Home tab and the list's tab; the list is what changes.
struct rawfolder {
    rawfolder(QListView* alist, const folderdata& d) : shell(new QTreeView), list(alist)
    {
        auto* model = new flatmodel(d.rows, shell.tree);
        shell.tree->setModel(model);
        model->expandparents(shell.tree);
        homeitem = model->displayindex(0);
        folderitem = model->displayindex(1);
        shell.tabs->addTab(home, QStringLiteral("Home"));
        iconlist(list);
        shell.tabs->addTab(list, QStringLiteral("Folders"));
    }
    // Untimed: the user is on Home, as in the library case (Home can close and has the focus).
    void gohome()
    {
        shell.tree->setCurrentIndex(homeitem);
        shell.tabs->setCurrentWidget(home);
        shell.title->setText(QStringLiteral("Home"));
        shell.closeaction->setEnabled(true);
        home->setFocus();
        shell.statuslabel->setText(QStringLiteral("Ready"));
        settle();
    }
    // What the library shows besides the list: the folder's item current in the tree, its tab in
    // front (first, so that the list lays its items out once, as the library's does), its title,
    // the Close button greyed out (a folder cannot close) and the focus in the list.
    void showfolder()
    {
        shell.tree->setCurrentIndex(folderitem);
        shell.tabs->setCurrentWidget(list);
        shell.title->setText(QStringLiteral("Folders"));
        shell.closeaction->setEnabled(false);
    }
    // After the refill, as the library's list takes the focus once it has its rows.
    void focuslist() { list->setFocus(); }
    // The status text the folder module gives: its item count.
    void showcount(int children) { shell.statuslabel->setText(QStringLiteral("%1 Item(s)").arg(children)); }
    int paint() { return paintuntil({list->viewport(), shell.tree->viewport()}); }

    rawshell shell;
    QWidget* home = new benchmodule;
    QListView* list;
    QModelIndex homeitem;
    QModelIndex folderitem;
};

std::vector<qint64> childhandles(int children)
{
    std::vector<qint64> data(static_cast<size_t>(children));
    for (int k = 0; k < children; ++k)
        data[static_cast<size_t>(k)] = 3 + k;
    return data;
}

void BM_Raw_FolderListing(benchmark::State& state)
{
    const folderdata& d = folders(static_cast<int>(state.range(0)));
    const std::vector<qint64> data = childhandles(d.children);
    auto* model = new labelmodel;
    rawfolder f(new QListView, d);
    model->setParent(f.list);
    f.list->setModel(model);
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        f.gohome();
        // Twin: the folder's tree item current, its tab in front, its title, Close greyed out, then a
        // list model refilled with the children's labels and item data, the focus in the list, the
        // count in the status bar, painted.
        const auto t0 = starttimed();
        f.showfolder();
        model->fill(d.labels, data);
        f.focuslist();
        f.showcount(d.children);
        const int left = f.paint();
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
    }
}

void BM_Raw_FolderListingWidget(benchmark::State& state)
{
    const folderdata& d = folders(static_cast<int>(state.range(0)));
    const std::vector<qint64> data = childhandles(d.children);
    auto* list = new QListWidget;
    rawfolder f(list, d);
    std::int64_t unpainted = 0;
    for (auto _ : state) {
        f.gohome();
        // Twin: the same as the list-model twin, with item widgets refilled with the same labels and
        // item data.
        const auto t0 = starttimed();
        f.showfolder();
        list->clear();
        list->addItems(d.labels);
        for (int r = 0; r < d.children; ++r)
            list->item(r)->setData(Qt::UserRole, data[static_cast<size_t>(r)]);
        f.focuslist();
        f.showcount(d.children);
        const int left = f.paint();
        state.SetIterationTime(endtimed(t0));
        countunpainted(state, unpainted, left);
    }
}

} // namespace

void dropmoduleshells()
{
    libcache.reset();
    rawcache.reset();
    foldercache.reset();
}

void registermodulecases(int n)
{
    // Each iteration lets the window repaint (and close-all reopens 20 modules) untimed, which
    // costs more than the timed call: 0.1 s of timed calls is plenty of iterations.
    const auto timed = [n](const char* name, void (*fn)(benchmark::State&)) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Unit(benchmark::kMicrosecond);
        if (const double t = mintime(0.1); t > 0)
            b->MinTime(t);
        return b;
    };
    timed("BM_Lib_Activate", BM_Lib_Activate);
    timed("BM_Raw_Activate", BM_Raw_Activate);
    timed("BM_Lib_OpenModule", BM_Lib_OpenModule);
    timed("BM_Raw_OpenModule", BM_Raw_OpenModule);
    timed("BM_Lib_CloseAll", BM_Lib_CloseAll);
    timed("BM_Raw_CloseAll", BM_Raw_CloseAll);
}

void registerfoldercases(int children)
{
    const auto timed = [children](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->Arg(children)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    timed("BM_Lib_FolderListing", BM_Lib_FolderListing);
    timed("BM_Raw_FolderListing", BM_Raw_FolderListing);
    timed("BM_Raw_FolderListingWidget", BM_Raw_FolderListingWidget);
}

} // namespace zxbench

// The quick-open palette: one keystroke to the painted top 50, the first Ctrl+K (which builds the
// index), and what the index keeps per node.

#include "benchsupport.h"

#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/quickopen/quickopenmodel_p.h>
#include <zemexp/quickopen/quickopenpopup_p.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zxbench {

namespace {

// Labels a business application might have ("Sales invoices overdue 4711"), on the usual tree shape.
std::vector<genrow> makelabelledtree(int n)
{
    static const std::array<const char*, 24> first{"Sales",     "Orders",     "Invoices", "Customers", "Stock",
                                                   "Returns",   "Reports",    "Payments", "Suppliers", "Contracts",
                                                   "Budget",    "Ledger",     "Assets",   "Payroll",   "Shipping",
                                                   "Tax",       "Audit",      "Pricing",  "Quotes",    "Projects",
                                                   "Warehouse", "Purchasing", "Credit",   "Marketing"};
    static const std::array<const char*, 16> second{"open",    "closed",    "draft",       "archive",
                                                    "summary", "by region", "monthly",     "weekly",
                                                    "overdue", "pending",   "by customer", "settings",
                                                    "history", "forecast",  "import",      "export"};
    std::vector<genrow> rows = maketree(n);
    rng r(0xC0FFEEu + static_cast<unsigned>(n));
    for (genrow& g : rows) {
        g.label = QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(first[r.below(first.size())]), QLatin1String(second[r.below(second.size())]))
                      .arg(g.node);
    }
    return rows;
}

// The labelled rows of one size, the library's window populated from them, and the twin's window
// over the same labels: built once per size.
struct quickopendata {
    int n = 0;
    std::vector<genrow> rows;
    zemexp::n_svc_ds table;
    std::unique_ptr<libshell> lib;
    double populateseconds = 0;
    QPointer<zemexp::quickopenpopup> popup;

    // Twin: the usual Qt answer, a line edit filtering a flat list of the same labels through a
    // QSortFilterProxyModel with a case-insensitive wildcard (the typed letters in order), unranked.
    std::unique_ptr<QWidget> rawwindow;
    QLineEdit* rawedit = nullptr;
    QListView* rawlist = nullptr;
};

std::unique_ptr<quickopendata> current;

QString subsequencewildcard(const QString& typed)
{
    QString pattern = QStringLiteral("*");
    for (const QChar c : typed) {
        pattern += c;
        pattern += QLatin1Char('*');
    }
    return pattern;
}

quickopendata& quickopenfor(int n)
{
    if (current && current->n == n)
        return *current;
    current.reset();
    dropcaches();
    auto d = std::make_unique<quickopendata>();
    d->n = n;
    d->rows = makelabelledtree(n);
    filltable(d->table, d->rows);

    d->lib = std::make_unique<libshell>();
    const auto t0 = clock::now();
    d->lib->explorer->of_setmodules(d->table);
    d->lib->explorer->of_populatemodules();
    paintuntil(d->lib->tree->viewport());
    d->populateseconds = seconds(t0, clock::now());
    d->popup = new zemexp::quickopenpopup(d->lib->tree, d->lib->sheets);
    d->popup->of_setmarker(zemexp::n_explorer::marker); // as the explorer's palette has it
    d->popup->of_open();
    paintuntil(d->popup->of_list()->viewport());

    d->rawwindow = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(d->rawwindow.get());
    d->rawedit = new QLineEdit(d->rawwindow.get());
    d->rawlist = new QListView(d->rawwindow.get());
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(d->rows.size()));
    for (const genrow& g : d->rows)
        labels << g.label;
    auto* source = new QStringListModel(labels, d->rawlist);
    auto* proxy = new QSortFilterProxyModel(d->rawlist);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(source);
    d->rawlist->setUniformItemSizes(true);
    d->rawlist->setModel(proxy);
    layout->addWidget(d->rawedit);
    layout->addWidget(d->rawlist);
    QObject::connect(d->rawedit, &QLineEdit::textChanged, proxy,
                     [proxy](const QString& text) { proxy->setFilterWildcard(subsequencewildcard(text)); });
    d->rawwindow->resize(560, d->popup->height());
    d->rawwindow->show();
    paintuntil(d->rawlist->viewport());
    settle();
    current = std::move(d);
    return *current;
}

// Both sides: the query before the measured key (untimed, painted), then the key to the paint.
double typekey(QLineEdit* edit, QWidget* paint, const QString& before, const QString& key)
{
    edit->setText(before);
    paintuntil(paint);
    const auto t0 = starttimed();
    edit->insert(key);
    paintuntil(paint);
    return endtimed(t0);
}

void libkey(benchmark::State& state, const QString& before, const QString& key)
{
    quickopendata& d = quickopenfor(static_cast<int>(state.range(0)));
    QLineEdit* edit = d.popup->of_edit();
    for (auto _ : state) {
        state.SetIterationTime(typekey(edit, d.popup->of_list()->viewport(), before, key));
        if (d.popup->of_model()->rowCount() != std::min<qsizetype>(d.popup->of_index()->of_matchcount(), 50))
            fail(state, QStringLiteral("the palette lists %1 rows").arg(d.popup->of_model()->rowCount()));
    }
    state.counters["matches"] = static_cast<double>(d.popup->of_index()->of_matchcount());
    state.counters["narrowed"] = d.popup->of_index()->of_lastnarrowed() ? 1 : 0;
}

void rawkey(benchmark::State& state, const QString& before, const QString& key)
{
    quickopendata& d = quickopenfor(static_cast<int>(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(typekey(d.rawedit, d.rawlist->viewport(), before, key));
    state.counters["matches"] = d.rawlist->model()->rowCount();
}

void BM_Lib_QuickOpenKey1(benchmark::State& state)
{
    libkey(state, QString(), QStringLiteral("s"));
}
void BM_Raw_QuickOpenKey1(benchmark::State& state)
{
    rawkey(state, QString(), QStringLiteral("s"));
}
void BM_Lib_QuickOpenKey4(benchmark::State& state)
{
    libkey(state, QStringLiteral("inv"), QStringLiteral("o"));
}
void BM_Raw_QuickOpenKey4(benchmark::State& state)
{
    rawkey(state, QStringLiteral("inv"), QStringLiteral("o"));
}

// The first Ctrl+K on a populated tree: a new palette builds its index, lists the empty query's
// rows and paints them. Counters: the index's own bytes per node (the larger after a one-letter
// query, when it holds the most matches, and after three letters, when it keeps their labels) and
// the heap that palette and index took, per node.
void BM_Lib_QuickOpenFirstOpen(benchmark::State& state)
{
    quickopendata& d = quickopenfor(static_cast<int>(state.range(0)));
    double indexbytes = 0;
    double heapbytes = 0;
    for (auto _ : state) {
        d.popup->of_close(false);
        settle();
        const std::int64_t heap0 = heapinuse();
        auto* popup = new zemexp::quickopenpopup(d.lib->tree, d.lib->sheets);
        popup->of_setmarker(zemexp::n_explorer::marker);
        const auto t0 = starttimed();
        popup->of_open();
        paintuntil(popup->of_list()->viewport());
        state.SetIterationTime(endtimed(t0));
        if (!popup->of_index()->of_isbuilt() || popup->of_model()->rowCount() != 50)
            fail(state, QStringLiteral("the first opening listed %1 rows").arg(popup->of_model()->rowCount()));
        popup->of_edit()->setText(QStringLiteral("s"));
        indexbytes = static_cast<double>(popup->of_index()->of_memory()) / d.n;
        // Typing on keeps the matches' folded labels side by side: the most the index holds then.
        popup->of_edit()->setText(QStringLiteral("inv"));
        indexbytes = std::max(indexbytes, static_cast<double>(popup->of_index()->of_memory()) / d.n);
        heapbytes = static_cast<double>(heapinuse() - heap0) / d.n;
        delete popup;
        settle();
    }
    state.counters["bytes_per_node"] = indexbytes;
    state.counters["heap_bytes_per_node"] = heapbytes;
    state.counters["populate_ms"] = d.populateseconds * 1e3;
}

} // namespace

void registerquickopencases(int n, bool twins)
{
    // Each key is typed after an untimed query and paint, which costs as much as the key itself.
    const auto reg = [n](const char* name, void (*fn)(benchmark::State&)) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond);
        if (const double t = mintime(0.2); t > 0)
            b->MinTime(t);
    };
    reg("BM_Lib_QuickOpenKey1", BM_Lib_QuickOpenKey1);
    if (twins)
        reg("BM_Raw_QuickOpenKey1", BM_Raw_QuickOpenKey1);
    reg("BM_Lib_QuickOpenKey4", BM_Lib_QuickOpenKey4);
    if (twins)
        reg("BM_Raw_QuickOpenKey4", BM_Raw_QuickOpenKey4);
    reg("BM_Lib_QuickOpenFirstOpen", BM_Lib_QuickOpenFirstOpen);
}

void dropquickopencache()
{
    current.reset();
}

} // namespace zxbench

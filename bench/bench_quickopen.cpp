// The quick-open palette: a scripted user typing twenty queries key by key (each key to the painted
// list), the first Ctrl+K (which builds the index), and what the index keeps per node.

#include "benchsupport.h"

#include <zemexp/quickopen/fuzzymatcher_p.h>
#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/quickopen/quickopenmodel_p.h>
#include <zemexp/quickopen/quickopenpopup_p.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

namespace zxbench {

namespace {

// Labels a business application might have ("Sales quarterly report 4711"): the demo's module
// names and more of their kind, on the usual tree shape.
std::vector<genrow> makelabelledtree(int n)
{
    static const std::array<const char*, 24> first{
        "Sales",    "Orders", "Invoices",       "Customers",   "Inventory", "Reports",   "Payments",   "Suppliers",
        "Settings", "Home",   "Administration", "Preferences", "Budget",    "Ledger",    "Payroll",    "Shipping",
        "Tax",      "Audit",  "Pricing",        "Quotes",      "Projects",  "Warehouse", "Purchasing", "Marketing"};
    static const std::array<const char*, 16> second{"orders",  "open",     "closed",           "draft",
                                                    "archive", "summary",  "by region",        "monthly",
                                                    "overdue", "pending",  "quarterly report", "new customer",
                                                    "history", "settings", "system status",    "export"};
    std::vector<genrow> rows = maketree(n);
    rng r(0xC0FFEEu + static_cast<unsigned>(n));
    for (genrow& g : rows) {
        g.label = QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(first[r.below(first.size())]), QLatin1String(second[r.below(second.size())]))
                      .arg(g.node);
    }
    return rows;
}

// What the user types: twenty queries from the labels' words, key by key, each new one over the
// last (Ctrl+A, then its first letter); '<' is a Backspace.
const std::array<const char*, 20> script{"salord<<<<<", "invop",    "quar<<ar", "cusnew",     "sysst",
                                         "admset",      "pref<<ef", "homsum",   "budmo",      "homadmin",
                                         "payex",       "shipd",    "taxpe",    "pricre",     "quocl",
                                         "projov",      "wareq",    "purord",   "markex<<<<", "stat"};

struct keystroke {
    QChar key;     // a letter, or '<' for Backspace
    bool replaces; // Ctrl+A before it: the first letter of a new query
    QString after; // the query once it is typed
};

std::vector<keystroke> keystrokes()
{
    std::vector<keystroke> out;
    QString text;
    for (const char* query : script) {
        bool firstkey = true;
        for (const char* c = query; *c != 0; ++c) {
            keystroke k;
            k.key = QLatin1Char(*c);
            k.replaces = firstkey && !text.isEmpty();
            if (k.replaces)
                text.clear();
            if (*c == '<')
                text.chop(1);
            else
                text += QLatin1Char(*c);
            k.after = text;
            out.push_back(k);
            firstkey = false;
        }
    }
    return out;
}

// The twin's filter: what a Qt developer writes for "the typed letters in order, any case" over
// the row's "path › label" text.
class subsequenceproxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setquery(const QString& typed)
    {
        m_query = typed.toCaseFolded();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (m_query.isEmpty())
            return true;
        const QString text = sourceModel()->index(row, 0, parent).data().toString();
        qsizetype k = 0;
        for (const QChar c : text) {
            if (c.toCaseFolded() == m_query[k] && ++k == m_query.size())
                return true;
        }
        return false;
    }

private:
    QString m_query;
};

// The labelled rows of one size, the library's window populated from them, and the twin's window
// over the same texts: built once per size.
struct quickopendata {
    int n = 0;
    std::vector<genrow> rows;
    zemexp::n_svc_ds table;
    std::unique_ptr<libshell> lib;
    double populateseconds = 0;
    QPointer<zemexp::quickopenpopup> popup;

    // Twin: a line edit filtering a flat list of every item's "path › label" through a
    // QSortFilterProxyModel, case-insensitively, listing all matches in table order.
    std::unique_ptr<QWidget> rawwindow;
    QLineEdit* rawedit = nullptr;
    QListView* rawlist = nullptr;
    subsequenceproxy* rawproxy = nullptr;

    // Per round, each keystroke's time, for the per-key comparison.
    std::vector<std::vector<double>> libkeys, rawkeys;
};

std::unique_ptr<quickopendata> current;

// Every row's ancestors' labels and its own, outermost first, as the palette shows them.
QStringList pathtexts(const std::vector<genrow>& rows)
{
    QHash<int, const genrow*> bynode;
    bynode.reserve(static_cast<qsizetype>(rows.size()));
    for (const genrow& g : rows)
        bynode.insert(g.node, &g);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(rows.size()));
    for (const genrow& g : rows) {
        QString text = g.label;
        for (const genrow* p = bynode.value(g.parent); p; p = bynode.value(p->parent))
            text = p->label + zemexp::quickopenindex::separator + text;
        texts << text;
    }
    return texts;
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
    auto* source = new QStringListModel(pathtexts(d->rows), d->rawlist);
    d->rawproxy = new subsequenceproxy(d->rawlist);
    d->rawproxy->setSourceModel(source);
    d->rawlist->setUniformItemSizes(true);
    d->rawlist->setModel(d->rawproxy);
    layout->addWidget(d->rawedit);
    layout->addWidget(d->rawlist);
    QObject::connect(d->rawedit, &QLineEdit::textChanged, d->rawproxy,
                     [proxy = d->rawproxy](const QString& text) { proxy->setquery(text); });
    d->rawwindow->resize(560, d->popup->height());
    d->rawwindow->show();
    paintuntil(d->rawlist->viewport());
    settle();
    current = std::move(d);
    return *current;
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &up);
}

// Types the script's first `keys` keystrokes (all of them for -1) into `edit` (emptied first,
// untimed): each key from its press to the paint of `paint`. `check` runs untimed after each key; it
// returns an error or nothing. With `mustpaint`, a key after which `paint` did not paint is an error:
// its time would be the wait's bounded spin, not the key's work (the twin's view paints nothing for a
// key that changes no row it shows).
std::vector<double> typescript(QLineEdit* edit, QWidget* paint, const std::function<QString(const keystroke&)>& check,
                               QString* error, bool mustpaint, int keys = -1)
{
    edit->setFocus();
    edit->clear();
    paintuntil(paint);
    std::vector<double> times;
    static const bool keylog = qEnvironmentVariableIsSet("ZEMEXP_BENCH_KEYLOG"); // each key's time on stderr
    for (const keystroke& k : keystrokes()) {
        if (keys >= 0 && static_cast<int>(times.size()) >= keys)
            break;
        if (k.replaces)
            press(edit, Qt::Key_A, Qt::ControlModifier, QString()); // selects all: no new query
        const bool back = k.key == QLatin1Char('<');
        const int code = back ? int(Qt::Key_Backspace) : int(Qt::Key_A) + (k.key.unicode() - u'a');
        const auto t0 = starttimed();
        press(edit, code, Qt::NoModifier, back ? QString() : QString(k.key));
        const int unpainted = paintuntil(paint);
        times.push_back(endtimed(t0));
        if (mustpaint && unpainted > 0 && error->isEmpty())
            *error = QStringLiteral("typed '%1', the list did not paint").arg(k.after);
        if (keylog)
            std::fprintf(stderr, "key %3zu %-12s %9.3f ms\n", times.size() - 1, qPrintable(k.after), times.back() * 1e3);
        if (edit->text() != k.after && error->isEmpty())
            *error = QStringLiteral("typed '%1', the line edit holds '%2'").arg(k.after, edit->text());
        if (const QString why = check(k); !why.isEmpty() && error->isEmpty())
            *error = why;
    }
    return times;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1)));
    return v[std::min(at, v.size() - 1)];
}

// The round's figures: median key (the benchmark's time), 95th percentile, slowest key, and the
// same for the first keys of the queries (a new search of everything) and the rest.
void keycounters(benchmark::State& state, const std::vector<double>& times)
{
    const std::vector<keystroke> keys = keystrokes();
    std::vector<double> first, rest;
    for (size_t i = 0; i < times.size(); ++i)
        (keys[i].replaces || i == 0 ? first : rest).push_back(times[i]);
    state.counters["keys"] = static_cast<double>(times.size());
    state.counters["p95_ms"] = quantile(times, 0.95) * 1e3;
    state.counters["max_ms"] = quantile(times, 1.0) * 1e3;
    state.counters["first_max_ms"] = quantile(first, 1.0) * 1e3;
    state.counters["rest_p95_ms"] = quantile(rest, 0.95) * 1e3;
    state.counters["rest_max_ms"] = quantile(rest, 1.0) * 1e3;
}

// Per key, the medians over the rounds so far of both sides; the smallest twin / library ratio.
void perkeycounters(benchmark::State& state, const quickopendata& d)
{
    const size_t rounds = std::min(d.libkeys.size(), d.rawkeys.size());
    if (rounds == 0)
        return;
    double least = std::numeric_limits<double>::infinity();
    size_t worst = 0;
    const size_t keys = std::min(d.libkeys.front().size(), d.rawkeys.front().size());
    for (size_t k = 0; k < keys; ++k) {
        std::vector<double> lib, raw;
        for (size_t r = 0; r < rounds; ++r) {
            lib.push_back(d.libkeys[r][k]);
            raw.push_back(d.rawkeys[r][k]);
        }
        const double ratio = quantile(raw, 0.5) / quantile(lib, 0.5);
        if (ratio < least) {
            least = ratio;
            worst = k;
        }
    }
    state.counters["least_key_speedup"] = least;
    state.counters["least_key"] = static_cast<double>(worst);
    state.counters["rounds_compared"] = static_cast<double>(rounds);
    state.counters["keys_compared"] = static_cast<double>(keys);
}

void BM_Lib_QuickOpenTyping(benchmark::State& state)
{
    quickopendata& d = quickopenfor(static_cast<int>(state.range(0)));
    const zemexp::quickopenindex* index = d.popup->of_index();
    const QAbstractItemModel* rows = d.popup->of_model();
    const auto check = [&](const keystroke& k) -> QString {
        if (k.after.isEmpty())
            return {};
        if (rows->rowCount() != std::min<qsizetype>(index->of_matchcount(), zemexp::quickopenpopup::maxrows))
            return QStringLiteral("'%1': the palette lists %2 rows").arg(k.after).arg(rows->rowCount());
        return {};
    };
    for (auto _ : state) {
        // The twin's typing took the focus to its own window, which closes the palette: the user
        // opens it again (untimed), as before each round.
        if (!d.popup->isVisible()) {
            d.popup->of_open();
            paintuntil(d.popup->of_list()->viewport());
        }
        QString error;
        const std::vector<double> times = typescript(d.popup->of_edit(), d.popup->of_list()->viewport(), check, &error, true);
        if (!error.isEmpty())
            fail(state, error);
        d.libkeys.push_back(times);
        state.SetIterationTime(quantile(times, 0.5));
        keycounters(state, times);
    }
}

// Keys the twin types: all of them up to 100k rows. Above, the proxy's filter change removes and
// inserts each run of adjacent rows on its own and rebuilds its whole row map for each run, so a
// key takes seconds to minutes; it types the script's first query there (11 keys: the broadest
// first key, four keys typed on and five Backspaces), in the first round only.
int twinkeys(int n)
{
    if (const int keys = qEnvironmentVariableIntValue("ZEMEXP_BENCH_TWINKEYS"); keys > 0)
        return keys;
    return n <= 100000 ? -1 : static_cast<int>(std::strlen(script.front()));
}

void BM_Raw_QuickOpenTyping(benchmark::State& state)
{
    quickopendata& d = quickopenfor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        const std::vector<double> times = typescript(
            d.rawedit, d.rawlist->viewport(), [](const keystroke&) { return QString(); }, &error, false, twinkeys(d.n));
        if (!error.isEmpty())
            fail(state, error);
        d.rawkeys.push_back(times);
        state.SetIterationTime(quantile(times, 0.5));
        keycounters(state, times);
        perkeycounters(state, d);
    }
}

// Untimed: both sides find the same items for each query of the script (the library counts its
// matches by path too only while its label matches leave room in the list).
void BM_Lib_QuickOpenSameMatches(benchmark::State& state)
{
    quickopendata& d = quickopenfor(static_cast<int>(state.range(0)));
    int compared = 0;
    for (auto _ : state) {
        for (const keystroke& k : keystrokes()) {
            if (k.after.isEmpty())
                continue;
            d.popup->of_edit()->setText(k.after);
            d.rawedit->setText(k.after);
            if (!d.popup->of_index()->of_pathcounted())
                continue;
            ++compared;
            if (d.popup->of_index()->of_matchcount() != d.rawproxy->rowCount())
                fail(state, QStringLiteral("'%1': the library finds %2, the twin %3")
                                .arg(k.after)
                                .arg(d.popup->of_index()->of_matchcount())
                                .arg(d.rawproxy->rowCount()));
        }
        state.SetIterationTime(0);
    }
    state.counters["queries_compared"] = compared;
}

// 100,000 items with the same label: every key ties on score, path and all but the tree order.
void BM_Lib_QuickOpenSameLabels(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<genrow> rows = maketree(n); // beside the typing cases' window, which their rounds keep
    for (genrow& g : rows)
        g.label = QStringLiteral("Orders");
    zemexp::n_svc_ds table;
    filltable(table, rows);
    libshell lib;
    lib.explorer->of_setmodules(table);
    lib.explorer->of_populatemodules();
    paintuntil(lib.tree->viewport());
    auto* popup = new zemexp::quickopenpopup(lib.tree, lib.sheets);
    popup->of_open();
    paintuntil(popup->of_list()->viewport());
    for (auto _ : state) {
        std::vector<double> times;
        popup->of_edit()->clear();
        for (const char* typed : {"o", "or", "ord", "orde", "order", "orders", "order", "orde", "ord", "or", "o"}) {
            const auto t0 = starttimed();
            popup->of_edit()->setText(QString::fromLatin1(typed));
            const int unpainted = paintuntil(popup->of_list()->viewport());
            times.push_back(endtimed(t0));
            if (unpainted > 0)
                fail(state, QStringLiteral("'%1': the list did not paint").arg(QLatin1String(typed)));
            if (popup->of_index()->of_matchcount() != n)
                fail(state, QStringLiteral("'%1' matched %2 items")
                                .arg(QLatin1String(typed))
                                .arg(popup->of_index()->of_matchcount()));
        }
        state.SetIterationTime(quantile(times, 0.5));
        state.counters["max_ms"] = quantile(times, 1.0) * 1e3;
    }
    delete popup;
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

void registerquickopencases(int n, bool twins, bool check)
{
    const auto reg = [n](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    if (check)
        reg("BM_Lib_QuickOpenSameMatches", BM_Lib_QuickOpenSameMatches);
    reg("BM_Lib_QuickOpenTyping", BM_Lib_QuickOpenTyping);
    if (twins)
        reg("BM_Raw_QuickOpenTyping", BM_Raw_QuickOpenTyping);
    if (n == 100000)
        reg("BM_Lib_QuickOpenSameLabels", BM_Lib_QuickOpenSameLabels);
    auto* b = benchmark::RegisterBenchmark("BM_Lib_QuickOpenFirstOpen", BM_Lib_QuickOpenFirstOpen)
                  ->Arg(n)
                  ->UseManualTime()
                  ->Unit(benchmark::kMillisecond);
    if (const double t = mintime(0.2); t > 0)
        b->MinTime(t);
}

void dropquickopencache()
{
    current.reset();
}

} // namespace zxbench

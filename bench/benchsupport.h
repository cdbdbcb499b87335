#pragma once

#include <zemexp/controller/n_explorer.h>
#include <zemexp/framework/n_svc_ds.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/explorerview.h>

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZXBENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define ZXBENCH_TOGGLE_COLLECT()
#endif

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeView;
class QWidget;

namespace zxbench {

// ---- generated module tables ---------------------------------------------------------------

/// One generated module table row.
struct genrow {
    int parent = 0; // parent node id; 0 for the top level
    int node = 0;
    QString label;
    QString classname;
    double sortorder = 0; // used only when hassort
    bool hassort = false;
};

/// Rows in a shuffled order (fixed seed): nodes 1..n, each with up to `branching` children.
std::vector<genrow> maketree(int n, int branching = 10);
/// The rows as a module table on the `explorer_tree` definition.
void filltable(zemexp::n_svc_ds& ds, const std::vector<genrow>& rows);

/// Rows and module table for one N, built once and shared by the cases of that N.
struct treedata {
    int n = 0;
    std::vector<genrow> rows;
    zemexp::n_svc_ds table;
};
/// The data of size `n`; builds it (dropping the previous size's) when asked for another size.
treedata& datafor(int n);
/// Drops every cache kept for a size (data and shells).
void dropcaches();
/// Drops the windows the module cases keep for their size (part of `dropcaches`).
void dropmoduleshells();

/// Deterministic generator shared by every case.
class rng {
public:
    explicit rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // splitmix64: fixed, portable sequence (std::shuffle's algorithm is library-defined).
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// In [0, bound); the modulo bias does not matter for shuffling test rows.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

private:
    std::uint64_t m_state;
};

template <class T>
void shuffle(std::vector<T>& v, rng& r)
{
    for (size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[static_cast<size_t>(r.below(i))]);
}

// ---- the trivial module ----------------------------------------------------------------------

/// The module every generated row names ("u_bench"): the base class, plus a count of activations
/// so that a case can report how often the shell activated a module on the way.
class benchmodule : public zemexp::u_explorer {
public:
    using zemexp::u_explorer::u_explorer;
    void ke_explorer_activate() override
    {
        ++activations;
        zemexp::u_explorer::ke_explorer_activate();
    }
    static inline std::int64_t activations = 0;
};
void registerbenchmodule();

// ---- windows -----------------------------------------------------------------------------------

/// The library's ready-made view (six panes, laid out and registered) on a shown window.
struct libshell {
    libshell();
    ~libshell();
    libshell(const libshell&) = delete;
    libshell& operator=(const libshell&) = delete;

    std::unique_ptr<zemexp::explorerview> window; ///< owns the controller
    QPointer<zemexp::n_explorer> explorer;
    QPointer<zemexp::u_tv_explorer> tree;
    QPointer<zemexp::u_sheets_explorer> sheets;
    QPointer<zemexp::u_dwtb_explorer> toolbar;
    QPointer<zemexp::u_splitcontainer_explorer> splitter;
    QPointer<zemexp::u_border_explorer> title;
    QPointer<zemexp::u_statusbar_explorer> status;
};

/// The raw-toolkit twin: the same six widget kinds in the same layout.
struct rawshell {
    /// `tree` is the view to put in the tree's place (a QTreeView or QTreeWidget); owned afterwards.
    explicit rawshell(QTreeView* tree);
    ~rawshell();
    rawshell(const rawshell&) = delete;
    rawshell& operator=(const rawshell&) = delete;

    std::unique_ptr<QWidget> window;
    QTreeView* tree;
    QToolBar* toolbar;
    QSplitter* splitter;
    QLabel* title;
    QTabWidget* tabs;
    QStatusBar* status;
    QLabel* statuslabel;
};

// ---- measuring -----------------------------------------------------------------------------

using clock = std::chrono::steady_clock;
inline double seconds(clock::time_point from, clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Every timed part starts and ends with these: under `valgrind --tool=callgrind --collect-atstart=no`
// only the timed parts are counted (outside valgrind the toggle is a few no-op instructions).
inline clock::time_point starttimed()
{
    ZXBENCH_TOGGLE_COLLECT();
    return clock::now();
}
inline double endtimed(clock::time_point t0)
{
    const double s = seconds(t0, clock::now());
    ZXBENCH_TOGGLE_COLLECT();
    return s;
}

/// Lets pending events, deferred deletions and paints finish outside the timed part.
void settle();
/// Processes events until `w` has received a paint event; repaints it directly if none came.
void paintuntil(QWidget* w);
/// Bytes currently allocated through malloc (arena and mmapped).
std::int64_t heapinuse();

/// Marks a benchmark failed for a reason other than a missing binary; main returns non-zero.
void fail(benchmark::State& state, const QString& why);
bool anyfailure();

/// Message boxes the shell tried to show; a case that expects none fails when this grows.
int promptcount();
void installsilentprompter();

// ---- the cases (one registration function per source file) -----------------------------

/// Cases whose untimed part costs more than their timed part cap their own run time, unless the
/// command line asked for a minimum time.
double mintime(double seconds);
void setusermintime(bool given);

/// The cases that run once per table size, registered in run order for one size.
void registertreecases(int n);
void registermodulecases(int n);
/// The folder listing (10,000 children, whatever the sizes).
void registerfoldercase();
/// The cases with sizes of their own; `largest` is the largest size asked for.
void registermisccases(int largest);

} // namespace zxbench

#pragma once

#include "gentree.h"
#include "libshell.h"
#include "paintwait.h"
#include "rawshell.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/modules/u_explorer.h>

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

namespace zxbench {

// ---- generated module tables ---------------------------------------------------------------

/// The rows as a module table on the `explorer_tree` definition.
void filltable(zemexp::n_svc_ds& ds, const std::vector<genrow>& rows);

/// A module table of `n` generated rows as a JSON file with every column (bench_json.cpp), written
/// once per size; the path stays the same for every size.
QString jsonmodulesfile(int n);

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
/// Refreshing the table with 20 modules open, against its raw twin (N <= 100k).
void registerrefreshcases(int n);
/// Restoring 20 modules against opening them through the tree, and writing the state (N <= 100k).
void registersessioncases(int n);
void dropsessionshells();
/// The folder listing of a node with `children` children.
void registerfoldercases(int children);
/// Class name by node on a table of `rows` rows.
void registerclassnamecase(int rows);
/// Start-up (100 rows), whole-process peak memory after populating `peakrows` rows, and start-up
/// with a JSON module table file of `peakrows` rows.
void registerprocesscases(int peakrows);
/// The quick-open palette on `n` labelled rows: a scripted user typing key by key, each key to the
/// painted list, and the first opening; with `twins`, the twin typing the same; with `check`, an
/// untimed comparison of both sides' matches.
void registerquickopencases(int n, bool twins, bool check);
/// Drops the windows the quick-open cases keep for their size (part of `dropcaches`).
void dropquickopencache();

} // namespace zxbench

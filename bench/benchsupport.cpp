/*
 * Holds what the benchmark cases share: the generated data for one size at a time, the heap
 * reading, and process-wide flags and counters. A case asks datafor for its rows, and a change of
 * size first drops the cached data and windows of the old one. Failures and prompts add up over
 * the whole run, to be read through anyfailure and promptcount.
 */
#include "benchsupport.h"

#include <zemexp/core/messagebox.h>
#include <zemexp/core/moduleregistry.h>

#include <QApplication>

#include <malloc.h>

#include <cstdio>

namespace zxbench {

void filltable(zemexp::n_svc_ds& ds, const std::vector<genrow>& rows)
{
    ds.of_setdataobject(QStringLiteral("explorer_tree"));
    const int cparent = ds.columnindex(QStringLiteral("parentnode"));
    const int cnode = ds.columnindex(QStringLiteral("node"));
    const int clabel = ds.columnindex(QStringLiteral("displaytext"));
    const int cclass = ds.columnindex(QStringLiteral("classname"));
    const int csort = ds.columnindex(QStringLiteral("sortorder"));
    const int cexpanded = ds.columnindex(QStringLiteral("expanded"));
    for (const genrow& g : rows) {
        const int r = ds.insertrow();
        ds.setitem(r, cparent, double(g.parent));
        ds.setitem(r, cnode, double(g.node));
        ds.setitem(r, clabel, g.label);
        ds.setitem(r, cclass, g.classname);
        // A row without a sort order gets a null value, not 0.
        ds.setitem(r, csort, g.hassort ? QVariant(g.sortorder) : QVariant());
        ds.setitem(r, cexpanded, 1.0);
    }
}

namespace {
std::unique_ptr<treedata> currentdata;
} // namespace

treedata& datafor(int n)
{
    // One size is cached. Asking for another destroys the old data before building the new, so a
    // reference returned for the earlier size is then dangling.
    if (!currentdata || currentdata->n != n) {
        dropcaches();
        auto d = std::make_unique<treedata>();
        d->n = n;
        d->rows = maketree(n);
        filltable(d->table, d->rows);
        currentdata = std::move(d);
    }
    return *currentdata;
}

void dropcaches()
{
    dropquickopencache();
    dropmoduleshells();
    dropsessionshells();
    currentdata.reset();
    settle();
    malloc_trim(0);
}

void registerbenchmodule()
{
    zemexp::registerModule<benchmodule>(QStringLiteral("u_bench"));
}

// ---- measuring -----------------------------------------------------------------------------

std::int64_t heapinuse()
{
    // uordblks leaves out blocks that malloc got through mmap, so hblkhd is added to count large
    // arrays too.
    const struct mallinfo2 mi = mallinfo2();
    return static_cast<std::int64_t>(mi.uordblks) + static_cast<std::int64_t>(mi.hblkhd);
}

namespace {
bool usermintime = false;
} // namespace

double mintime(double seconds)
{
    // Reads the flag when called, so setusermintime has to run before a case asks for its minimum.
    return usermintime ? 0.0 : seconds;
}

void setusermintime(bool given)
{
    usermintime = given;
}

namespace {
bool failed = false;
int prompts = 0;
} // namespace

void fail(benchmark::State& state, const QString& why)
{
    failed = true;
    const QByteArray msg = why.toUtf8();
    std::fprintf(stderr, "zemexp-bench: %s\n", msg.constData());
    state.SkipWithError(msg.constData());
}

bool anyfailure()
{
    return failed;
}

int promptcount()
{
    return prompts;
}

void installsilentprompter()
{
    zemexp::messagebox::of_setprompter([](QWidget*, const zemexp::messageboxrequest&) {
        // Answers at once without opening a window, so no modal box can stall a run.
        ++prompts;
        return QMessageBox::Ok;
    });
}

} // namespace zxbench

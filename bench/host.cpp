// zemexp-bench-host: the minimal host of the start-up and peak-memory cases. Six panes, a module
// table of `--rows N` generated rows (default 100), populated, shown; after the first paint it
// prints "painted <peak RSS in KiB>" and exits. No rich text, no pictures written.

#include "benchprocess.h"
#include "gentree.h"
#include "libshell.h"
#include "paintwait.h"

#include <zemexp/core/moduleregistry.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    zxbench::of_prepareprocess();
    QApplication app(argc, argv);
    zemexp::registerModule<zemexp::u_explorer>(QStringLiteral("u_bench"));

    // The host's table, filled row by row the way a host fills it.
    zemexp::n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    const int cparent = table.columnindex(QStringLiteral("parentnode"));
    const int cnode = table.columnindex(QStringLiteral("node"));
    const int clabel = table.columnindex(QStringLiteral("displaytext"));
    const int cclass = table.columnindex(QStringLiteral("classname"));
    zxbench::generaterows(zxbench::of_rowsarg(QCoreApplication::arguments()), [&](const zxbench::genrow& g) {
        const int r = table.insertrow();
        table.setitem(r, cparent, double(g.parent));
        table.setitem(r, cnode, double(g.node));
        table.setitem(r, clabel, g.label);
        table.setitem(r, cclass, g.classname);
    });

    zxbench::libshell shell(false);
    shell.explorer->of_setmodules(table);
    shell.explorer->of_populatemodules();
    shell.window->show();
    zxbench::paintuntil({shell.window.get(), shell.tree->viewport()});

    std::printf("painted %ld\n", zxbench::peakrsskib());
    std::fflush(stdout);
    return 0;
}

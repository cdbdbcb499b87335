// zemexp-bench-host: the minimal host of the start-up and peak-memory cases. Six panes, a module
// table of `--rows N` generated rows (default 100), or the JSON module table file `--json FILE`,
// populated, shown; after the first paint it prints "painted <peak RSS in KiB>" and exits. No rich
// text, no pictures written.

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

namespace {

// The host's table, filled row by row the way a host fills it.
void generatetable(zemexp::n_svc_ds& table, int rows)
{
    const int cparent = table.columnindex(QStringLiteral("parentnode"));
    const int cnode = table.columnindex(QStringLiteral("node"));
    const int clabel = table.columnindex(QStringLiteral("displaytext"));
    const int cclass = table.columnindex(QStringLiteral("classname"));
    zxbench::generaterows(rows, [&](const zxbench::genrow& g) {
        const int r = table.insertrow();
        table.setitem(r, cparent, double(g.parent));
        table.setitem(r, cnode, double(g.node));
        table.setitem(r, clabel, g.label);
        table.setitem(r, cclass, g.classname);
    });
}

} // namespace

int main(int argc, char** argv)
{
    zxbench::of_prepareprocess();
    QApplication app(argc, argv);
    zemexp::registerModule<zemexp::u_explorer>(QStringLiteral("u_bench"));

    zemexp::n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    const QStringList args = QCoreApplication::arguments();
    if (const QString json = zxbench::of_jsonarg(args); !json.isEmpty()) {
        QString why;
        if (table.of_importjsonfile(json, &why) != 1) {
            std::fprintf(stderr, "zemexp-bench-host: %s\n", qPrintable(why));
            return 1;
        }
    } else {
        generatetable(table, zxbench::of_rowsarg(args));
    }

    zxbench::libshell shell(false);
    shell.explorer->of_setmodules(table);
    shell.explorer->of_populatemodules();
    shell.window->show();
    zxbench::paintuntil({shell.window.get(), shell.tree->viewport()});

    std::printf("painted %ld\n", zxbench::peakrsskib());
    std::fflush(stdout);
    return 0;
}

// zemexp-bench-bare: the twin of the minimal host, with no library code. The same six widget
// kinds in the same layout, the same `--rows N` generated rows (default 100) held in the plainest
// form (one std::vector of structs with QString labels) behind a flat-array tree model, items with
// children expanded, the first item current, its module's tab in front, title and status set;
// after the first paint it prints "painted <peak RSS in KiB>" and exits.

#include "flatmodel.h"
#include "benchprocess.h"
#include "gentree.h"
#include "paintwait.h"
#include "rawshell.h"

#include <QApplication>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

#include <cstdio>

int main(int argc, char** argv)
{
    zxbench::of_prepareprocess();
    QApplication app(argc, argv);

    const std::vector<zxbench::genrow> rows = zxbench::maketree(zxbench::of_rowsarg(QCoreApplication::arguments()));

    auto* view = new QTreeView;
    zxbench::rawshell shell(view, false);
    auto* model = new zxbench::flatmodel(rows, view);
    view->setModel(model);
    model->expandparents(view);
    const QModelIndex first = model->displayindex(0);
    view->setCurrentIndex(first);
    const QString label = first.data().toString();
    shell.tabs->addTab(new QWidget, label);
    shell.title->setText(label);
    shell.statuslabel->setText(QStringLiteral("Ready"));
    shell.window->show();
    zxbench::paintuntil({shell.window.get(), view->viewport()});

    std::printf("painted %ld\n", zxbench::peakrsskib());
    std::fflush(stdout);
    return 0;
}

// zemexp-bench-bare: the twin of the minimal host, with no library code. The same six widget
// kinds in the same layout, the same `--rows N` generated rows (default 100) held in the plainest
// form (one std::vector of structs with QString labels) behind a flat-array tree model, items with
// children expanded, the first item current, its module's tab in front, title and status set;
// after the first paint it prints "painted <peak RSS in KiB>" and exits.

#include "flatmodel.h"
#include "gentree.h"
#include "paintwait.h"
#include "rawshell.h"

#include <QApplication>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

#include <cstdio>

namespace {

QtMessageHandler previous = nullptr;

void quiethandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previous)
        previous(type, context, message);
}

int rowsarg(const QStringList& args)
{
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            return args[i + 1].toInt();
    }
    return 100;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previous = qInstallMessageHandler(quiethandler);
    QApplication app(argc, argv);

    const std::vector<zxbench::genrow> rows = zxbench::maketree(rowsarg(QCoreApplication::arguments()));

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

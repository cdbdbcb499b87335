// zemexp-bench-bare: the twin of the minimal host, with no library code. The same six widget
// kinds in the same layout, the same `--rows N` generated rows (default 100) held in the plainest
// form (one std::vector of structs with QString labels) behind a flat-array tree model, items with
// children expanded, the first item current, its module's tab in front, title and status set;
// after the first paint it prints "painted <peak RSS in KiB>" and exits. With `--json FILE` the rows
// come from that JSON module table file instead, read the way a Qt program would read it.

#include "flatmodel.h"
#include "benchprocess.h"
#include "gentree.h"
#include "paintwait.h"
#include "rawshell.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

#include <cstdio>

namespace {

// The file read whole and parsed by QJsonDocument, each row's columns the tree shows taken into the
// same structs; `expanded` when a row asks to be expanded (the generated files' rows all ask alike).
bool readjson(const QString& path, std::vector<zxbench::genrow>& rows, bool& expanded)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    const QJsonArray array = doc.array();
    rows.reserve(static_cast<size_t>(array.size()));
    expanded = false;
    for (const auto v : array) {
        const QJsonObject o = v.toObject();
        expanded = expanded || o.value(QLatin1String("expanded")).toInt() != 0;
        rows.push_back({o.value(QLatin1String("parentnode")).toInt(), o.value(QLatin1String("node")).toInt(),
                        o.value(QLatin1String("displaytext")).toString(),
                        o.value(QLatin1String("classname")).toString(), 0, false});
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    zxbench::of_prepareprocess();
    QApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    std::vector<zxbench::genrow> rows;
    bool expanded = true; // the generated rows' flag
    if (const QString json = zxbench::of_jsonarg(args); json.isEmpty()) {
        rows = zxbench::maketree(zxbench::of_rowsarg(args));
    } else if (!readjson(json, rows, expanded)) {
        std::fprintf(stderr, "zemexp-bench-bare: %s is no JSON module table\n", qPrintable(json));
        return 1;
    }

    auto* view = new QTreeView;
    zxbench::rawshell shell(view, false);
    auto* model = new zxbench::flatmodel(rows, view);
    view->setModel(model);
    if (expanded)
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

// zemexp-bench: each library case BM_Lib_X next to its raw-toolkit twin BM_Raw_X, on the same rows.
// Sizes come from ZEMEXP_BENCH_N (e.g. "10000" or "10000,100000"); default 10k, 100k and 1M.

#include "benchsupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::vector<int> sizes()
{
    const QString env = qEnvironmentVariable("ZEMEXP_BENCH_N");
    if (env.trimmed().isEmpty())
        return {10000, 100000, 1000000};
    std::vector<int> out;
    for (const QString& part : env.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 100) {
            std::fprintf(stderr, "zemexp-bench: ZEMEXP_BENCH_N: '%s' is not a size of at least 100\n",
                         part.toLocal8Bit().constData());
            std::exit(2);
        }
        out.push_back(n);
    }
    return out;
}

QtMessageHandler previous = nullptr;

// The offscreen platform's notices about what it cannot do say nothing about the measurements.
void quiethandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previous)
        previous(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previous = qInstallMessageHandler(quiethandler);
    QApplication app(argc, argv);
    zxbench::installsilentprompter();
    zxbench::registerbenchmodule();

    // Defaults first, so that the same flags on the command line win.
    std::vector<std::string> defaults{"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults)
        args.push_back(d.data());
    for (int i = 1; i < argc; ++i) {
        args.push_back(argv[i]);
        if (std::string_view(argv[i]).starts_with("--benchmark_min_time"))
            zxbench::setusermintime(true);
    }
    int bargc = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&bargc, args.data());
    if (benchmark::ReportUnrecognizedArguments(bargc, args.data()))
        return 2;

    const std::vector<int> ns = sizes();
    QStringList nlist;
    for (int n : ns)
        nlist << QString::number(n);
    benchmark::AddCustomContext("qt_version", qVersion());
    benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
    benchmark::AddCustomContext("zemexp_bench_n", nlist.join(QLatin1Char(',')).toStdString());

    for (int n : ns) {
        zxbench::registertreecases(n);
        zxbench::registermodulecases(n);
    }
    zxbench::registerfoldercase();
    zxbench::registermisccases(*std::max_element(ns.begin(), ns.end()));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zxbench::dropcaches();
    return zxbench::anyfailure() ? 1 : 0;
}

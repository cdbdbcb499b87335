// zemexp-bench: each library case BM_Lib_X next to its raw-toolkit twin BM_Raw_X, on the same rows.
// Every case runs once per round and the rounds alternate library and twins in one process, so
// that a busy machine slows both sides alike; scripts/bench-report takes the medians.
// ZEMEXP_BENCH_N: table sizes (default 10k, 100k, 1M, 2M; the module cases stop at 1M).
// ZEMEXP_BENCH_ROUNDS: rounds (default 5). ZEMEXP_BENCH_FOLDER: folder sizes (default 10k, 100k).
// ZEMEXP_BENCH_PEAK: rows of the peak-memory and JSON start-up cases (default 1M).

#include "benchprocess.h"
#include "benchsupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::vector<int> intlist(const char* var, std::vector<int> fallback, int least)
{
    const QString env = qEnvironmentVariable(var);
    if (env.trimmed().isEmpty())
        return fallback;
    std::vector<int> out;
    for (const QString& part : env.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < least) {
            std::fprintf(stderr, "zemexp-bench: %s: '%s' is not a number of at least %d\n", var,
                         part.toLocal8Bit().constData(), least);
            std::exit(2);
        }
        out.push_back(n);
    }
    return out;
}

constexpr int largestmodulecase = 1000000;

} // namespace

int main(int argc, char** argv)
{
    zxbench::of_prepareprocess();
    QApplication app(argc, argv);
    zxbench::installsilentprompter();
    zxbench::registerbenchmodule();

    std::vector<char*> args{argv[0]};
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

    const std::vector<int> ns = intlist("ZEMEXP_BENCH_N", {10000, 100000, 1000000, 2000000}, 100);
    const int rounds = intlist("ZEMEXP_BENCH_ROUNDS", {5}, 1).front();
    const std::vector<int> foldersizes = intlist("ZEMEXP_BENCH_FOLDER", {10000, 100000}, 1);
    const int peakrows = intlist("ZEMEXP_BENCH_PEAK", {1000000}, 1).front();
    QStringList nlist;
    for (int n : ns)
        nlist << QString::number(n);
    benchmark::AddCustomContext("qt_version", qVersion());
    benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
    benchmark::AddCustomContext("zemexp_bench_n", nlist.join(QLatin1Char(',')).toStdString());
    benchmark::AddCustomContext("zemexp_bench_rounds", std::to_string(rounds));

    // Sizes outside, rounds inside: one size's table is built once and its cases alternate.
    int classrows = 0;
    for (int n : ns) {
        for (int r = 0; r < rounds; ++r) {
            zxbench::registertreecases(n);
            if (n <= largestmodulecase)
                zxbench::registermodulecases(n);
            if (n <= 100000)
                zxbench::registersessioncases(n);
            if (n <= 1000000) // the refresh target is set at 1M
                zxbench::registerrefreshcases(n);
        }
        if (n <= largestmodulecase)
            classrows = std::max(classrows, n);
    }
    for (int children : foldersizes) {
        for (int r = 0; r < rounds; ++r)
            zxbench::registerfoldercases(children);
    }
    if (classrows > 0) {
        for (int r = 0; r < rounds; ++r)
            zxbench::registerclassnamecase(classrows);
    }
    for (int r = 0; r < rounds; ++r)
        zxbench::registerprocesscases(peakrows);
    for (int n : ns) {
        if (n > 1000000)
            continue; // the palette's targets are set at 1M
        for (int r = 0; r < rounds; ++r)
            zxbench::registerquickopencases(n, n <= 100000 || r == 0, r == 0 && n <= 100000); // twin: see twinkeys
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zxbench::dropcaches();
    return zxbench::anyfailure() ? 1 : 0;
}

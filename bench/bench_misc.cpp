// Class name by node; start-up and peak memory as processes of their own.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <unordered_map>

#ifndef ZEMEXP_BENCH_HOST
#define ZEMEXP_BENCH_HOST ""
#endif
#ifndef ZEMEXP_BENCH_BARE
#define ZEMEXP_BENCH_BARE ""
#endif

namespace zxbench {

namespace {

// ---- class name by node ------------------------------------------------------------------------

// One row in a hundred repeats an earlier node id, so "the first matching row" is a real question;
// every row has its own class name, so any other row would be noticed.
struct classdata {
    int rows = 0;
    zemexp::n_svc_ds table;
    std::vector<int> probes; // random node ids for the timed calls
    bool verified = false;
};

std::unique_ptr<classdata> classcache;

classdata& classtable(int rows)
{
    if (!classcache || classcache->rows != rows) {
        classcache.reset();
        dropcaches();
        auto c = std::make_unique<classdata>();
        c->rows = rows;
        const int dups = rows / 100;
        const int unique = rows - dups;
        std::vector<genrow> all = maketree(unique);
        rng r(0xC1A55u);
        for (int i = 0; i < dups; ++i) {
            const int node = 1 + static_cast<int>(r.below(static_cast<std::uint64_t>(unique)));
            all.push_back({0, node, QStringLiteral("Duplicate %1").arg(node), QString(), 0, false});
        }
        shuffle(all, r);
        for (size_t i = 0; i < all.size(); ++i)
            all[i].classname = QStringLiteral("u_c%1").arg(i + 1);
        filltable(c->table, all);
        c->probes.resize(4096);
        for (int& p : c->probes)
            p = 1 + static_cast<int>(r.below(static_cast<std::uint64_t>(unique)));
        classcache = std::move(c);
    }
    return *classcache;
}

// Compares the controller's answers with a scan of the rows in row order. Empty when all agree.
QString verifyclassnames(const zemexp::n_explorer& e, const classdata& c)
{
    const zemexp::n_svc_ds& t = c.table;
    const int cnode = t.columnindex(QStringLiteral("node"));
    const int cclass = t.columnindex(QStringLiteral("classname"));
    std::unordered_map<int, int> firstrow;
    std::vector<int> repeated;
    for (int r = 1; r <= t.rowcount(); ++r) {
        const int node = static_cast<int>(*t.getitemnumber(r, cnode));
        if (!firstrow.emplace(node, r).second)
            repeated.push_back(node);
    }
    std::vector<int> ids = repeated;
    ids.insert(ids.end(), c.probes.begin(), c.probes.end());
    for (int missing : {0, -1, c.rows + 1, c.rows + 1000})
        ids.push_back(missing);
    for (const int id : ids) {
        const auto it = firstrow.find(id);
        const QString expected = it == firstrow.end() ? QString() : t.getitemstring(it->second, cclass);
        const QString got = e.of_getclassnamefromnode(id);
        if (got != expected)
            return QStringLiteral("node %1: got '%2', the first matching row says '%3'").arg(id).arg(got, expected);
    }
    return {};
}

void BM_Lib_ClassNameByNode(benchmark::State& state)
{
    classdata& c = classtable(static_cast<int>(state.range(0)));
    zemexp::n_explorer e;
    e.of_setmodules(c.table);
    // The first call after the table is set builds the lookup index; reported apart.
    const auto f0 = clock::now();
    benchmark::DoNotOptimize(e.of_getclassnamefromnode(c.probes[0]));
    const double firstcall = seconds(f0, clock::now());
    if (!c.verified) {
        const QString wrong = verifyclassnames(e, c);
        if (!wrong.isEmpty()) {
            fail(state, QStringLiteral("of_getclassnamefromnode disagrees with a row-order scan: ") + wrong);
            return;
        }
        c.verified = true;
    }
    constexpr size_t batch = 1000;
    size_t next = 0;
    double total = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        const auto t0 = starttimed();
        for (size_t i = 0; i < batch; ++i) {
            benchmark::DoNotOptimize(e.of_getclassnamefromnode(c.probes[next]));
            next = (next + 1) % c.probes.size();
        }
        const double t = endtimed(t0);
        state.SetIterationTime(t);
        total += t;
        calls += batch;
    }
    state.SetItemsProcessed(calls);
    state.counters["us_per_call"] = calls ? total * 1e6 / double(calls) : 0.0;
    state.counters["first_call_ms"] = firstcall * 1e3;
}

// ---- start-up and peak memory: separate processes ---------------------------------------------

QString existing(const QString& path)
{
    const QFileInfo fi(path);
    return (!path.isEmpty() && fi.isFile() && fi.isExecutable()) ? fi.absoluteFilePath() : QString();
}

QString helperbinary(const char* built, const char* name)
{
    if (QString p = existing(QString::fromUtf8(built)); !p.isEmpty())
        return p;
    return existing(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
}

// Runs the program until it reports its first paint; the time to that line is the iteration's.
// Answers the peak RSS (KiB) it printed, or -1 after failing the case.
long runtopaint(benchmark::State& state, const QString& program, const QStringList& args, double& seconds)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start();
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(120000))
        out += p.readAllStandardOutput();
    seconds = double(timer.nsecsElapsed()) * 1e-9;
    const bool finished = p.waitForFinished(120000);
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || words.size() != 2 ||
        words[0] != "painted") {
        fail(state, QStringLiteral("%1 did not report its first paint (exit code %2)").arg(program).arg(p.exitCode()));
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    return words[1].toLong();
}

constexpr int startuprows = 100;

QStringList rowsargs(int rows)
{
    return {QStringLiteral("--rows"), QString::number(rows)};
}

void startup(benchmark::State& state, const QString& program)
{
    for (auto _ : state) {
        double t = 0;
        if (runtopaint(state, program, rowsargs(startuprows), t) < 0)
            break;
        state.SetIterationTime(t);
    }
}

void peak(benchmark::State& state, const QString& program, const QStringList& args)
{
    long kib = 0;
    for (auto _ : state) {
        double t = 0;
        kib = runtopaint(state, program, args, t);
        if (kib < 0)
            break;
        state.SetIterationTime(t);
    }
    state.counters["peak_rss_mib"] = double(kib) / 1024.0;
}

// Library: the minimal host (bench/host.cpp). Twin: the same window without the library (bench/bare.cpp).
void BM_Lib_Startup(benchmark::State& state)
{
    startup(state, helperbinary(ZEMEXP_BENCH_HOST, "zemexp-bench-host"));
}

void BM_Raw_Startup(benchmark::State& state)
{
    startup(state, helperbinary(ZEMEXP_BENCH_BARE, "zemexp-bench-bare"));
}

void BM_Lib_PeakMemory(benchmark::State& state)
{
    peak(state, helperbinary(ZEMEXP_BENCH_HOST, "zemexp-bench-host"), rowsargs(static_cast<int>(state.range(0))));
}

void BM_Raw_PeakMemory(benchmark::State& state)
{
    peak(state, helperbinary(ZEMEXP_BENCH_BARE, "zemexp-bench-bare"), rowsargs(static_cast<int>(state.range(0))));
}

// From the start of the process to its first paint with the JSON module table file of N rows, as a
// host started on a large table: the same processes with `--json` (the file is in the page cache).
QStringList jsonargs(int rows)
{
    return {QStringLiteral("--json"), jsonmodulesfile(rows)};
}

void BM_Lib_JsonStartup(benchmark::State& state)
{
    peak(state, helperbinary(ZEMEXP_BENCH_HOST, "zemexp-bench-host"), jsonargs(static_cast<int>(state.range(0))));
}

void BM_Raw_JsonStartup(benchmark::State& state)
{
    peak(state, helperbinary(ZEMEXP_BENCH_BARE, "zemexp-bench-bare"), jsonargs(static_cast<int>(state.range(0))));
}

} // namespace

void registerclassnamecase(int rows)
{
    benchmark::RegisterBenchmark("BM_Lib_ClassNameByNode", BM_Lib_ClassNameByNode)
        ->Arg(rows)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

void registerprocesscases(int peakrows)
{
    const auto once = [](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    // Each round starts each process twice; the rounds alternate library and twin.
    once("BM_Lib_Startup", BM_Lib_Startup)->Iterations(2);
    once("BM_Raw_Startup", BM_Raw_Startup)->Iterations(2);
    once("BM_Lib_PeakMemory", BM_Lib_PeakMemory)->Arg(peakrows)->Iterations(1);
    once("BM_Raw_PeakMemory", BM_Raw_PeakMemory)->Arg(peakrows)->Iterations(1);
    once("BM_Lib_JsonStartup", BM_Lib_JsonStartup)->Arg(peakrows)->Iterations(1);
    once("BM_Raw_JsonStartup", BM_Raw_JsonStartup)->Arg(peakrows)->Iterations(1);
}

} // namespace zxbench

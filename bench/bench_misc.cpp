// Class name by node, and start-up as a separate process.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unordered_map>

#ifndef ZEMEXP_BENCH_DEMO
#define ZEMEXP_BENCH_DEMO ""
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

// ---- start-up ------------------------------------------------------------------------------

QString existing(const QString& path)
{
    const QFileInfo fi(path);
    return (!path.isEmpty() && fi.isFile() && fi.isExecutable()) ? fi.absoluteFilePath() : QString();
}

QString demobinary()
{
    if (const QString env = qEnvironmentVariable("ZEMEXP_DEMO"); !env.isEmpty())
        return existing(env);
    if (QString p = existing(QString::fromUtf8(ZEMEXP_BENCH_DEMO)); !p.isEmpty())
        return p;
    return existing(QCoreApplication::applicationDirPath() + QStringLiteral("/../demo/zemexp-demo"));
}

QString barebinary()
{
    if (QString p = existing(QString::fromUtf8(ZEMEXP_BENCH_BARE)); !p.isEmpty())
        return p;
    return existing(QCoreApplication::applicationDirPath() + QStringLiteral("/zemexp-bench-bare"));
}

// Runs the program until it has written its screenshot and exited.
void startup(benchmark::State& state, const QString& program)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QProcess p;
        p.setProgram(program);
        p.setArguments({QStringLiteral("--screenshot"), shot});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        p.start();
        const bool finished = p.waitForFinished(60000);
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
        if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo::exists(shot)) {
            fail(state, QStringLiteral("%1 --screenshot did not finish cleanly (%2, exit code %3)")
                            .arg(program, finished ? QStringLiteral("exited") : QStringLiteral("timed out"))
                            .arg(p.exitCode()));
            p.kill();
            p.waitForFinished(5000);
            break;
        }
    }
}

void BM_Lib_Startup(benchmark::State& state)
{
    const QString demo = demobinary();
    if (demo.isEmpty()) {
        // Not a failure: the demo is built separately and may not exist yet.
        state.SkipWithError("demo binary not found (build demo/ into <build>/demo/zemexp-demo or set ZEMEXP_DEMO)");
        return;
    }
    startup(state, demo);
}

void BM_Raw_Startup(benchmark::State& state)
{
    const QString bare = barebinary();
    if (bare.isEmpty()) {
        fail(state, QStringLiteral("zemexp-bench-bare not found next to zemexp-bench"));
        return;
    }
    startup(state, bare);
}

} // namespace

void registermisccases(int largest)
{
    benchmark::RegisterBenchmark("BM_Lib_ClassNameByNode", BM_Lib_ClassNameByNode)
        ->Arg(largest)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Lib_Startup", BM_Lib_Startup)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Raw_Startup", BM_Raw_Startup)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace zxbench

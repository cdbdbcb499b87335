// Loading a module table from a local PostgreSQL server against a forward-only QSqlQuery reading the
// same rows. The benchmark starts a cluster of its own (as the tests do) or is skipped with the reason
// when the server binaries are missing.

#include "benchsupport.h"
#include "server/pgcluster.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace zxbench {
namespace {

std::unique_ptr<zemexp::test::pgcluster> cluster;
int loadedrows = 0;

// The server with a "modules" table of `n` rows; empty when it is ready, else why not.
QString serverwith(int n)
{
    if (!cluster) {
        cluster = std::make_unique<zemexp::test::pgcluster>();
        qAddPostRoutine([] {
            for (const QString& name : QSqlDatabase::connectionNames()) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
            cluster.reset();
        });
        if (!cluster->error().isEmpty())
            return cluster->error();
        if (QString why = cluster->connect(QStringLiteral("bench")); !why.isEmpty())
            return why;
    }
    if (!cluster->error().isEmpty())
        return cluster->error();
    if (loadedrows == n)
        return {};
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench"), false));
    const QStringList make{
        QStringLiteral("DROP TABLE IF EXISTS modules"),
        QStringLiteral("CREATE TABLE modules (id serial PRIMARY KEY, parentnode integer, node integer, displaytext "
                       "text, tabtext text, classname text, staticclass integer, sortorder integer, pictureindex "
                       "text, selectedpictureindex text, expanded integer)"),
        QStringLiteral("INSERT INTO modules (parentnode, node, displaytext, tabtext, classname, staticclass, "
                       "sortorder, pictureindex, selectedpictureindex, expanded) SELECT (i - 1) / 10, i, "
                       "'Node ' || i, 'Node ' || i, 'u_bench', 0, i, 'FOLDER', 'FOLDER_OPEN', 0 "
                       "FROM generate_series(1, %1) AS i")
            .arg(n)};
    for (const QString& s : make) {
        if (!q.exec(s))
            return q.lastError().text();
    }
    loadedrows = n;
    return {};
}

void BM_Lib_ServerLoad(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (const QString why = serverwith(n); !why.isEmpty()) {
        state.SkipWithError((QStringLiteral("skipped: ") + why).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        zemexp::n_svc_ds ds;
        ds.of_setdataobject(QStringLiteral("explorer_tree"));
        QString why;
        const auto t0 = starttimed();
        const int result = ds.of_importsql(QSqlDatabase::database(QStringLiteral("bench"), false),
                                           QStringLiteral("modules"), &why);
        state.SetIterationTime(endtimed(t0));
        if (result != 1 || ds.rowcount() != n)
            fail(state, why);
    }
}

// Raw twin: the same query through a forward-only QSqlQuery, every value of every row read (no table
// kept, no checks, no transaction).
void BM_Raw_ServerLoad(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (const QString why = serverwith(n); !why.isEmpty()) {
        state.SkipWithError((QStringLiteral("skipped: ") + why).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const auto t0 = starttimed();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench"), false));
        q.setForwardOnly(true);
        int rows = 0;
        if (q.exec(QStringLiteral("SELECT * FROM \"modules\""))) {
            const int columns = q.record().count();
            while (q.next()) {
                ++rows;
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(q.value(c));
            }
        }
        state.SetIterationTime(endtimed(t0));
        if (rows != n)
            fail(state, QStringLiteral("the twin read %1 rows: %2").arg(rows).arg(q.lastError().text()));
    }
}

const bool registered = [] {
    int n = 100000;
    // A smaller run (the smoke test's) uses its largest size below that.
    const QString env = qEnvironmentVariable("ZEMEXP_BENCH_N");
    if (!env.trimmed().isEmpty()) {
        int largest = 0;
        for (const QString& part : env.split(QLatin1Char(','), Qt::SkipEmptyParts))
            largest = std::max(largest, part.trimmed().toInt());
        if (largest >= 100)
            n = std::min(n, largest);
    }
    const int rounds = qEnvironmentVariableIsSet("ZEMEXP_BENCH_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("ZEMEXP_BENCH_ROUNDS"))
                           : 5;
    for (int r = 0; r < rounds; ++r) {
        benchmark::RegisterBenchmark("BM_Lib_ServerLoad", BM_Lib_ServerLoad)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_Raw_ServerLoad", BM_Raw_ServerLoad)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

} // namespace
} // namespace zxbench

// The JSON module-table loader against Qt's own JSON reader on the same file. Registered by a static
// object, so the cases run first, for each size of ZEMEXP_BENCH_N up to 1M, rounds alternating.

#include "benchsupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace zxbench {

// Writes the n generated rows as one JSON array and answers the file's path, or an empty string
// when the file cannot be opened for writing. Both load cases here and the `--json` process cases
// get their input from it, so library and twin parse the same bytes.
QString jsonmodulesfile(int n)
{
    static std::unique_ptr<QTemporaryDir> dir;
    // One file name serves every size, so this holds the row count now on disk: calls with 10000,
    // 10000 and 100000 write, reuse and overwrite. A path answered earlier then leads to the newer
    // rows.
    static int written = 0;
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    QString path = dir->filePath(QStringLiteral("modules.json"));
    if (written == n)
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray out = "[\n";
    bool first = true;
    generaterows(n, [&](const genrow& r) {
        if (!first)
            out += ",\n";
        first = false;
        // Texts go in unescaped, so labels and class names must hold no quote or backslash. With
        // "expanded" 0 in each row, the bare twin leaves its tree collapsed, unlike with `--rows`.
        out += "{\"parentnode\": " + QByteArray::number(r.parent) + ", \"node\": " + QByteArray::number(r.node) +
               ", \"displaytext\": \"" + r.label.toUtf8() + "\", \"tabtext\": \"" + r.label.toUtf8() +
               "\", \"classname\": \"" + r.classname.toUtf8() +
               "\", \"staticclass\": 0, \"sortorder\": " + QByteArray::number(r.node) +
               ", \"pictureindex\": \"FOLDER\", \"selectedpictureindex\": \"FOLDER_OPEN\", \"expanded\": 0}";
        // Flushing past 1 MiB keeps the buffer from growing with n; what remains goes out with the
        // closing bracket.
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    });
    out += "\n]\n";
    f.write(out);
    written = n;
    return path;
}

namespace {

void BM_Lib_JsonLoad(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString path = jsonmodulesfile(n);
    for (auto _ : state) {
        // A new table each iteration, set up before the clock starts and destroyed after it stops,
        // so only the import is timed.
        zemexp::n_svc_ds ds;
        ds.of_setdataobject(QStringLiteral("explorer_tree"));
        QString why;
        const auto t0 = starttimed();
        const int result = ds.of_importjsonfile(path, &why);
        state.SetIterationTime(endtimed(t0));
        if (result != 1 || ds.rowcount() != n)
            fail(state, why);
    }
}

// Raw twin: reads the same file whole, parses it with QJsonDocument::fromJson and visits every key
// and value as a text or number (it keeps no table).
void BM_Raw_JsonLoad(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString path = jsonmodulesfile(n);
    for (auto _ : state) {
        const auto t0 = starttimed();
        QFile f(path);
        double sum = 0;
        qsizetype chars = 0;
        if (f.open(QIODevice::ReadOnly)) {
            // The document and array die with this block, before the clock is read, so freeing
            // them counts in the twin's time.
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            const QJsonArray rows = doc.array();
            for (const auto row : rows) {
                const QJsonObject o = row.toObject();
                for (auto it = o.begin(); it != o.end(); ++it) {
                    chars += it.key().size();
                    const QJsonValue v = it.value();
                    if (v.isString())
                        chars += v.toString().size();
                    else
                        sum += v.toDouble();
                }
            }
            if (rows.size() != n)
                fail(state, QStringLiteral("the twin read %1 rows").arg(rows.size()));
        }
        // Marks the totals as used, so the compiler cannot drop the walk that made them.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
        state.SetIterationTime(endtimed(t0));
    }
}

const bool registered = [] {
    std::vector<int> ns{10000, 100000, 1000000};
    const QString env = qEnvironmentVariable("ZEMEXP_BENCH_N");
    if (!env.trimmed().isEmpty()) {
        ns.clear();
        for (const QString& part : env.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
            const int n = part.toInt();
            // Text that is no number converts to 0 and falls out here too: "5000, abc; 2000000"
            // leaves just 5000. If nothing remains, no case is registered.
            if (n >= 100 && n <= 1000000)
                ns.push_back(n);
        }
    }
    // A value of 0 or one that is no number gives one round.
    const int rounds = qEnvironmentVariableIsSet("ZEMEXP_BENCH_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("ZEMEXP_BENCH_ROUNDS"))
                           : 5;
    // Sizes are the outer loop, so the file is written once per size, not per round. The defaults
    // register 3 x 5 x 2 = 30 single-iteration cases.
    for (const int n : ns) {
        for (int r = 0; r < rounds; ++r) {
            benchmark::RegisterBenchmark("BM_Lib_JsonLoad", BM_Lib_JsonLoad)
                ->Arg(n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_Raw_JsonLoad", BM_Raw_JsonLoad)
                ->Arg(n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    return true;
}();

} // namespace
} // namespace zxbench

// The data store's importers: JSON and SQLite. Every import stages its rows in a copy first, so a
// fault never leaves the store half-loaded.

#include "n_svc_ds.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>

namespace zemexp {

std::unique_ptr<n_svc_ds> n_svc_ds::stagingcopy() const
{
    auto staged = std::make_unique<n_svc_ds>();
    staged->of_setdefinition(tabledefinition{m_name, m_columns, {}});
    return staged;
}

QString n_svc_ds::stagevalue(int row, int column, const QVariant& value, const QString& where)
{
    const columndef& col = m_columns[static_cast<size_t>(column - 1)];
    const QString place = where + QStringLiteral(", column '%1'").arg(col.name);
    QVariant v;
    if (!value.isNull()) {
        const int type = value.typeId();
        const bool isnumber = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
                              type == QMetaType::UInt || type == QMetaType::ULongLong;
        if (col.type == columntype::number) {
            if (!isnumber || !std::isfinite(value.toDouble()))
                return place + QStringLiteral(": expected a number");
            v = value.toDouble();
        } else {
            if (type != QMetaType::QString)
                return place + QStringLiteral(": expected a text");
            if (col.maxlength > 0 && value.toString().size() > col.maxlength)
                return place + QStringLiteral(": longer than %1 characters").arg(col.maxlength);
            v = value;
        }
    }
    if (setitem(row, column, v) != 1)
        return place + QStringLiteral(": value not accepted");
    return {};
}

void n_svc_ds::adoptrows(n_svc_ds& staged)
{
    reset();
    rowstore& rows = writable();
    rowstore& from = staged.writable();
    for (size_t c = 0; c < rows.data.size(); ++c)
        rows.data[c] = std::move(from.data[c]);
    rows.rowid.reserve(from.rowid.size());
    for (size_t r = 0; r < from.rowid.size(); ++r)
        rows.rowid.push_back(m_nextrowid++);
    m_rowofiddirty = true;
    clearindexes(-1);
}

int n_svc_ds::of_importjson(const QByteArray& json, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        const QByteArray before = json.left(parse.offset);
        const auto line = before.count('\n') + 1;
        const auto column = parse.offset - (before.lastIndexOf('\n') + 1) + 1;
        return fail(QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(parse.errorString()));
    }
    if (!doc.isArray())
        return fail(QStringLiteral("expected an array of rows"));
    if (m_columns.empty())
        return fail(QStringLiteral("the data store has no table definition"));

    const std::unique_ptr<n_svc_ds> staged = stagingcopy();
    const QJsonArray rows = doc.array();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString where = QStringLiteral("row %1").arg(i + 1);
        if (!rows[i].isObject())
            return fail(where + QStringLiteral(": expected an object"));
        const QJsonObject obj = rows[i].toObject();
        const int r = staged->insertrow();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const int c = columnindex(it.key());
            if (c < 1)
                return fail(where + QStringLiteral(": unknown column '%1'").arg(it.key()));
            const QJsonValue v = it.value();
            QVariant value;
            if (v.isDouble())
                value = v.toDouble();
            else if (v.isString())
                value = v.toString();
            else if (!v.isNull())
                value = QVariant::fromValue(true); // neither number nor text: refused below
            const QString why = staged->stagevalue(r, c, value, where);
            if (!why.isEmpty())
                return fail(why);
        }
    }
    adoptrows(*staged);
    return 1;
}

int n_svc_ds::of_importjsonfile(const QString& as_path, QString* error)
{
    QFile file(as_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = as_path + QStringLiteral(": cannot be read: ") + file.errorString();
        return -1;
    }
    QString why;
    const int result = of_importjson(file.readAll(), &why);
    if (result != 1 && error)
        *error = as_path + QStringLiteral(": ") + why;
    return result;
}

// One read-only connection for the length of an import; the connection is removed afterwards.
class n_svc_ds::sqlitereader {
public:
    explicit sqlitereader(const QString& path) : m_name(QStringLiteral("zemexp-import-") + QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Read-only, and a locked database answers at once instead of hanging the user interface.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~sqlitereader()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    sqlitereader(const sqlitereader&) = delete;
    sqlitereader& operator=(const sqlitereader&) = delete;

    [[nodiscard]] QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    [[nodiscard]] const QString& error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

int n_svc_ds::of_importsqlite(const QString& as_path, const QString& as_table, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    if (!QFileInfo::exists(as_path))
        return fail(QStringLiteral("no such file"));
    {
        // The name is looked up as a value; only a name the database itself holds goes into SQL.
        const sqlitereader reader(as_path);
        if (!reader.error().isEmpty())
            return fail(reader.error());
        QSqlQuery lookup(reader.db());
        if (!lookup.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?")))
            return fail(lookup.lastError().text());
        lookup.addBindValue(as_table);
        if (!lookup.exec())
            return fail(lookup.lastError().text());
        if (!lookup.next())
            return fail(lookup.lastError().isValid() ? lookup.lastError().text()
                                                     : QStringLiteral("no table '%1'").arg(as_table));
    }
    QString quoted = as_table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QString why;
    const int result = of_importsqlitequery(as_path, QStringLiteral("SELECT * FROM \"%1\"").arg(quoted), {}, &why);
    if (result != 1 && error)
        *error = why;
    return result;
}

int n_svc_ds::of_importsqlitequery(const QString& as_path, const QString& as_query, const QVariantList& bindings,
                                   QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    if (!QFileInfo::exists(as_path))
        return fail(QStringLiteral("no such file"));
    if (m_columns.empty())
        return fail(QStringLiteral("the data store has no table definition"));
    const std::unique_ptr<n_svc_ds> staged = stagingcopy();
    {
        const sqlitereader reader(as_path);
        if (!reader.error().isEmpty())
            return fail(reader.error());
        QSqlQuery query(reader.db());
        query.setForwardOnly(true);
        if (!query.prepare(as_query))
            return fail(query.lastError().text());
        for (const QVariant& b : bindings)
            query.addBindValue(b);
        if (!query.exec())
            return fail(query.lastError().text());
        const QSqlRecord record = query.record();
        std::vector<int> source(m_columns.size(), -1);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            for (int f = 0; f < record.count(); ++f) {
                if (record.fieldName(f).compare(m_columns[c].name, Qt::CaseInsensitive) == 0)
                    source[c] = f;
            }
            if (source[c] < 0)
                return fail(QStringLiteral("missing column '%1'").arg(m_columns[c].name));
        }
        int row = 0;
        while (query.next()) {
            ++row;
            const int r = staged->insertrow();
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const QString why = staged->stagevalue(r, static_cast<int>(c) + 1, query.value(source[c]),
                                                       QStringLiteral("row %1").arg(row));
                if (!why.isEmpty())
                    return fail(why);
            }
        }
        if (query.lastError().isValid())
            return fail(query.lastError().text());
    }
    adoptrows(*staged);
    return 1;
}

} // namespace zemexp

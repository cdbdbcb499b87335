// The data store's importers: JSON and SQLite. Every import stages its rows in a copy first, so a
// fault never leaves the store half-loaded.

#include "n_svc_ds.h"

#include <zemexp/framework/importfile.h>
#include <zemexp/framework/sqlitesource.h>
#include <zemexp/framework/sqltableloader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSqlDatabase>

#include <cmath>

namespace zemexp {

// Takes over the name and columns but no rows, so a value is checked against the same columns as
// in the real store and column numbers fit both.
std::unique_ptr<n_svc_ds> n_svc_ds::stagingcopy() const
{
    auto staged = std::make_unique<n_svc_ds>();
    staged->of_setdefinition(tabledefinition{m_name, m_columns, {}});
    return staged;
}

// Checks one value against its column and writes it to the row. Returns an empty text on success,
// otherwise a message that starts with `where` and the column's name. `column` counts from 1. A
// null value skips the type checks and is handed to setitem() as null.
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
            // Numeric text such as "12" is refused here, not converted, and so are infinities and
            // NaN.
            if (!isnumber || !std::isfinite(value.toDouble()))
                return place + QStringLiteral(": expected a number");
            v = value.toDouble();
        } else {
            if (type != QMetaType::QString)
                return place + QStringLiteral(": expected a text");
            // A maximum of 0 means no limit. The length is counted in UTF-16 units, so a character
            // outside the basic plane counts as two.
            if (col.maxlength > 0 && value.toString().size() > col.maxlength)
                return place + QStringLiteral(": longer than %1 characters").arg(col.maxlength);
            v = value;
        }
    }
    if (setitem(row, column, v) != 1)
        return place + QStringLiteral(": value not accepted");
    return {};
}

// Replaces this store's rows with the staged ones by moving whole columns, which leaves `staged`
// without its data. Both stores must have the same columns in the same order, as stagingcopy()
// ensures. Call it only once every row has passed, because the old rows are dropped first.
void n_svc_ds::adoptrows(n_svc_ds& staged)
{
    reset();
    rowstore& rows = writable();
    rowstore& from = staged.writable();
    for (size_t c = 0; c < rows.data.size(); ++c)
        rows.data[c] = std::move(from.data[c]);
    rows.rowid.reserve(from.rowid.size());
    // The staged ids only tell how many rows there are; each row gets a new id from this store's
    // own counter.
    for (size_t r = 0; r < from.rowid.size(); ++r)
        rows.rowid.push_back(m_nextrowid++);
    m_rowofiddirty = true;
    clearindexes(-1);
}

// Loads an array of objects, one per row, with column names as keys. Returns 1, or -1 with the
// reason in `error`, which may be null. Every fault returns before adoptrows(), so the present
// rows survive it. An empty array is valid and leaves the store without rows.
int n_svc_ds::of_importjson(const QByteArray& json, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    // Tested before parsing so that the message names the real cause. The last mark needs its
    // length given because it begins with zero bytes; the little-endian UTF-32 mark begins with FF
    // FE and is caught by the first test.
    if (json.startsWith("\xFF\xFE") || json.startsWith("\xFE\xFF") || json.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return fail(QStringLiteral("the text is UTF-16 or UTF-32 (it starts with that byte order mark); a module "
                                   "table must be UTF-8"));
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        // Turns the parser's byte offset into a place counted from 1. With a line break at byte 1
        // and the fault at offset 4, the line is 2 and the column 4 - 2 + 1 = 3. On the first line
        // no break is found (-1), so the column is the offset plus 1. Columns count bytes, not
        // characters.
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
            // Looked up in this store, which works for the staged one because their columns are
            // the same.
            const int c = columnindex(it.key());
            if (c < 1)
                return fail(where + QStringLiteral(": unknown column '%1'").arg(it.key()));
            const QJsonValue v = it.value();
            // Stays null for a JSON null, which stagevalue() lets through to either type of
            // column.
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

// Reads the file whole and hands it to of_importjson(). The messages of both steps get the path
// put in front.
int n_svc_ds::of_importjsonfile(const QString& as_path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    importfile file(as_path, m_readlimit);
    if (!file.of_isopen())
        return fail(file.of_error());
    QByteArray bytes;
    bytes.resize(file.of_size());
    qint64 got = 0;
    // A read may deliver less than was asked for, so it is repeated until the size taken at the
    // start is reached. A result of 0 ends the loop early, and the buffer is then cut to what
    // arrived.
    while (got < bytes.size()) {
        const qint64 n = file.of_read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return fail(file.of_error());
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    QString why;
    const int result = of_importjson(bytes, &why);
    if (result != 1)
        return fail(why);
    return result;
}

// Loads a table of a database file. Each step reports by text, empty meaning success, so loading
// runs only if a query could be made for the table. Returns 1, or -1 with the path and reason in
// `error`.
int n_svc_ds::of_importsqlite(const QString& as_path, const QString& as_table, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    if (m_columns.empty())
        return fail(QStringLiteral("the data store has no table definition"));
    const sqlitesource source(as_path, m_sqliteimmutable, m_readlimit);
    if (!source.of_error().isEmpty())
        return fail(source.of_error());
    QString query;
    QString why = sqltableloader::of_tablequery(source.of_db(), as_table, &query);
    if (why.isEmpty())
        why = sqltableloader::of_load(*this, source.of_db(), query, {});
    return why.isEmpty() ? 1 : fail(source.of_explain(why));
}

// Like of_importsqlite(), but with the caller's own query and the values bound to it. What gets
// run is the statement that of_checkquery() hands back, not `as_query` itself.
int n_svc_ds::of_importsqlitequery(const QString& as_path, const QString& as_query, const QVariantList& bindings,
                                   QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = as_path + QStringLiteral(": ") + why;
        return -1;
    };
    if (m_columns.empty())
        return fail(QStringLiteral("the data store has no table definition"));
    const sqlitesource source(as_path, m_sqliteimmutable, m_readlimit);
    if (!source.of_error().isEmpty())
        return fail(source.of_error());
    QString statement;
    QString why = source.of_checkquery(as_query, &statement);
    if (why.isEmpty())
        why = sqltableloader::of_load(*this, source.of_db(), statement, bindings);
    return why.isEmpty() ? 1 : fail(source.of_explain(why));
}

} // namespace zemexp

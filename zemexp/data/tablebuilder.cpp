/*
 * Adds rows to a table by column name in two passes. `of_addrow` first has `check` judge the whole
 * row against the column definitions without changing the table, then has `add` insert a row and
 * set the named cells. Both passes report through the one error text, which `of_addrow` completes
 * with the table's name and logs before answering -1.
 */
#include "tablebuilder.h"

#include <zemexp/data/n_svc_ds.h>

#include <QSet>

#include <cmath>

namespace zemexp {

namespace {

bool istext(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Goes by the held type, not by convertibility: the text "12" and a bool are refused, and so are
// infinity and NaN.
bool isnumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: return std::isfinite(v.toDouble());
    default: return false;
    }
}

} // namespace

struct tablebuilder::Private {
    explicit Private(n_svc_ds& table) : m_table(table) {}
    /// What is wrong with a row of `values`; empty when it fits.
    [[nodiscard]] QString check(std::initializer_list<cell> values) const;
    /// Appends the checked row; its number, or −1 with `m_error` set.
    int add(std::initializer_list<cell> values);

    n_svc_ds& m_table;
    QString m_error;
};

tablebuilder::tablebuilder(n_svc_ds& table) : d(std::make_unique<Private>(table)) {}
// Copies the table reference and the error text; from then on both builders add to the same table
// but keep separate errors.
tablebuilder::tablebuilder(const tablebuilder& other) : d(std::make_unique<Private>(*other.d)) {}
tablebuilder::~tablebuilder() = default;

QString tablebuilder::of_lasterror() const
{
    return d->m_error;
}

// Stops at the first fault in the order given, so a row with several faults reports one.
QString tablebuilder::Private::check(std::initializer_list<cell> values) const
{
    if (m_table.columncount() == 0)
        return QStringLiteral("the table has no definition");
    QSet<QString> seen;
    for (const auto& [name, value] : values) {
        const int index = m_table.columnindex(name);
        const columndef* def = m_table.column(index);
        if (!def)
            return QStringLiteral("unknown column \"%1\"").arg(name);
        // Tested before the null shortcut below, so a name given twice is a fault even when its
        // value is null.
        if (seen.contains(name))
            return QStringLiteral("column \"%1\" given twice").arg(name);
        seen.insert(name);
        if (value.isNull())
            continue; // null fits every column
        if (def->type == columntype::number && !isnumber(value))
            return QStringLiteral("column \"%1\" takes a number, not %2").arg(name, QString::fromLatin1(value.typeName()));
        if (def->type == columntype::string) {
            if (!istext(value))
                return QStringLiteral("column \"%1\" takes a text, not %2").arg(name, QString::fromLatin1(value.typeName()));
            if (def->maxlength > 0 && value.toString().size() > def->maxlength)
                return QStringLiteral("column \"%1\" holds at most %2 characters").arg(name).arg(def->maxlength);
        }
    }
    return {};
}

int tablebuilder::Private::add(std::initializer_list<cell> values)
{
    const int row = m_table.insertrow();
    for (const auto& [name, value] : values) {
        // Anything but 1 counts as a refusal. The row is then deleted whole, taking the cells
        // already set with it, so no half-filled row stays behind.
        if (m_table.setitem(row, name, value) != 1) {
            // Checked before; only the store itself can still refuse (it is full).
            m_table.deleterow(row);
            m_error = QStringLiteral("column \"%1\" could not store its value").arg(name);
            return -1;
        }
    }
    return row;
}

int tablebuilder::of_addrow(std::initializer_list<cell> values)
{
    // Also clears the error of an earlier call when the row fits.
    d->m_error = d->check(values);
    if (d->m_error.isEmpty()) {
        if (const int row = d->add(values); row > 0)
            return row;
    }
    // Both texts go in with one `arg` call, so a percent marker inside the table name or the
    // message is not replaced in turn.
    d->m_error = QStringLiteral("%1: row not added, %2").arg(d->m_table.of_getdataobject(), d->m_error);
    // Passed as an argument, not as the format, because column names in the message may contain
    // percent signs.
    qWarning("zemexp: %s", qPrintable(d->m_error));
    return -1;
}

} // namespace zemexp

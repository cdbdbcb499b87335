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
    case QMetaType::Double:
        return std::isfinite(v.toDouble());
    default:
        return false;
    }
}

} // namespace

QString tablebuilder::check(std::initializer_list<cell> values) const
{
    if (m_table.columncount() == 0)
        return QStringLiteral("the table has no definition");
    QSet<QString> seen;
    for (const auto& [name, value] : values) {
        const int index = m_table.columnindex(name);
        const columndef* def = m_table.column(index);
        if (!def)
            return QStringLiteral("unknown column \"%1\"").arg(name);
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

int tablebuilder::of_addrow(std::initializer_list<cell> values)
{
    m_error = check(values);
    if (m_error.isEmpty()) {
        const int row = m_table.insertrow();
        for (const auto& [name, value] : values) {
            if (m_table.setitem(row, name, value) != 1) {
                // Checked above; only the store itself can still refuse (it is full).
                m_table.deleterow(row);
                m_error = QStringLiteral("column \"%1\" could not store its value").arg(name);
                break;
            }
        }
        if (m_error.isEmpty())
            return row;
    }
    m_error = QStringLiteral("%1: row not added, %2").arg(m_table.of_getdataobject(), m_error);
    qWarning("zemexp: %s", qPrintable(m_error));
    return -1;
}

} // namespace zemexp

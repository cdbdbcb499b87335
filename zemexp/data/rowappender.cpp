#include "rowappender_p.h"

#include <cmath>
#include <limits>

namespace zemexp {

rowappender::rowappender(n_svc_ds& store) : m_store(store), m_rows(&store.writable())
{
    m_columns.resize(store.m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
        column& col = m_columns[c];
        col.def = &store.m_columns[c];
        col.data = &m_rows->data[c];
        col.maxlength = col.def->maxlength > 0 ? static_cast<size_t>(col.def->maxlength) : 0;
        if (col.def->type == columntype::number)
            col.initialnumber = col.def->initial.isNull() ? std::numeric_limits<double>::quiet_NaN() : col.def->initial.toDouble();
        else if (!col.def->initial.isNull())
            col.initialtext = col.def->initial.toString();
    }
    // Appended rows get their ids in order; the lookup from id to row and the indexes are rebuilt
    // on demand.
    store.m_rowofiddirty = true;
    store.clearindexes(-1);
}

void rowappender::reserve(size_t rows)
{
    const size_t now = m_rows->rowid.size();
    if (rows <= now)
        return;
    m_rows->rowid.reserve(rows);
    for (column& col : m_columns) {
        if (col.def->type == columntype::number) {
            col.data->number.reserve(rows);
        } else {
            col.data->text.reserve(rows);
            if (now > 0)
                col.data->arena.reserve(col.data->arena.size() / now * rows + col.data->arena.size() % now * rows / now);
        }
    }
}

bool rowappender::text(int c, QStringView value)
{
    column& col = m_columns[static_cast<size_t>(c)];
    if (col.maxlength > 0 && static_cast<size_t>(value.size()) > col.maxlength)
        return false;
    bool full = false;
    const textarena::cell cell = col.data->arena.add(value, &full);
    if (full)
        return false;
    col.data->text.push_back(cell);
    return true;
}

bool rowappender::ascii(int c, const char* bytes, size_t n)
{
    column& col = m_columns[static_cast<size_t>(c)];
    if (col.maxlength > 0 && n > col.maxlength)
        return false;
    bool full = false;
    const textarena::cell cell = col.data->arena.addascii(bytes, n, &full);
    if (full)
        return false;
    col.data->text.push_back(cell);
    return true;
}

void rowappender::null(int c)
{
    column& col = m_columns[static_cast<size_t>(c)];
    if (col.def->type == columntype::number)
        col.data->number.push_back(std::numeric_limits<double>::quiet_NaN());
    else
        col.data->text.push_back(textarena::cell{});
}

void rowappender::initial(int c)
{
    column& col = m_columns[static_cast<size_t>(c)];
    if (col.def->type == columntype::number)
        col.data->number.push_back(col.initialnumber);
    else
        col.data->text.push_back(col.data->arena.add(col.initialtext));
}

void rowappender::endrow()
{
    m_rows->rowid.push_back(m_store.m_nextrowid++);
#ifndef QT_NO_DEBUG
    for (const column& col : m_columns)
        Q_ASSERT((col.def->type == columntype::number ? col.data->number.size() : col.data->text.size()) == m_rows->rowid.size());
#endif
}

QString rowappender::fault(int c, int sourcerow, const QString& what) const
{
    return QStringLiteral("row %1, column '%2': ").arg(sourcerow).arg(m_columns[static_cast<size_t>(c)].def->name) + what;
}

QString rowappender::value(int c, const QVariant& value, int sourcerow)
{
    if (value.isNull()) {
        null(c);
        return {};
    }
    const int typeId = value.typeId();
    if (type(c) == columntype::number) {
        double d = 0;
        // Read in place: QVariant's own conversions go through the meta-type system for every cell.
        const void* p = value.constData();
        switch (typeId) {
        case QMetaType::Int: d = *static_cast<const int*>(p); break;
        case QMetaType::LongLong: d = static_cast<double>(*static_cast<const qlonglong*>(p)); break;
        case QMetaType::UInt: d = *static_cast<const uint*>(p); break;
        case QMetaType::ULongLong: d = static_cast<double>(*static_cast<const qulonglong*>(p)); break;
        case QMetaType::Double: d = *static_cast<const double*>(p); break;
        default: return fault(c, sourcerow, QStringLiteral("expected a number"));
        }
        if (!std::isfinite(d))
            return fault(c, sourcerow, QStringLiteral("expected a number"));
        number(c, d);
        return {};
    }
    if (typeId != QMetaType::QString)
        return fault(c, sourcerow, QStringLiteral("expected a text"));
    const QString* s = static_cast<const QString*>(value.constData());
    if (text(c, *s))
        return {};
    return textfault(c, static_cast<size_t>(s->size()), sourcerow);
}

QString rowappender::textfault(int c, size_t length, int sourcerow) const
{
    const size_t max = m_columns[static_cast<size_t>(c)].maxlength;
    if (max > 0 && length > max)
        return fault(c, sourcerow, QStringLiteral("longer than %1 characters").arg(max));
    return fault(c, sourcerow, QStringLiteral("value not accepted"));
}

} // namespace zemexp

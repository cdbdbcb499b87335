/*
 * Builds table rows in typed column buffers held outside the store, then hands them over in one
 * move. The constructor copies the column definitions and prepares one fill record per column,
 * pointing at that column's buffer. Each row takes one value per column through `text`, `null`,
 * `initial` or the checked `value`, and `endrow` then counts it. `commit` passes the buffers to
 * the store and sets up empty ones for the same columns.
 */
#include "rowappender_p.h"

#include <cmath>
#include <limits>
#include <utility>

namespace zemexp {

rowappender::rowappender(const n_svc_ds& store)
{
    m_definition.reserve(static_cast<size_t>(store.columncount()));
    for (int c = 1; c <= store.columncount(); ++c)
        m_definition.push_back(*store.column(c));
    // Sized before the loop below takes addresses into it: a later resize could move the buffers
    // and leave `cells` dangling.
    m_cells.resize(m_definition.size());
    m_columns.resize(m_definition.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const columndef& def = m_definition[c];
        columnfill& col = m_columns[c];
        col.type = def.type;
        col.cells = &m_cells[c];
        col.maxlength = def.maxlength > 0 ? static_cast<size_t>(def.maxlength) : 0;
        if (def.type == columntype::number)
            col.initialnumber = def.initial.isNull() ? std::numeric_limits<double>::quiet_NaN() : def.initial.toDouble();
        else if (!def.initial.isNull())
            col.initialtext = def.initial.toString();
    }
}

rowappender::~rowappender() = default;

// Changes capacity alone; the row count and the stored cells stay as they are.
void rowappender::reserve(size_t rows)
{
    const size_t now = m_rows;
    if (rows <= now)
        return;
    for (columnfill& col : m_columns) {
        if (col.type == columntype::number) {
            col.cells->number.reserve(rows);
        } else {
            col.cells->text.reserve(rows);
            // Scales the characters so far to `rows` without forming size * rows, which could
            // overflow. With 10 characters in 4 rows and room wanted for 10: 10 / 4 * 10 = 20,
            // plus 10 % 4 * 10 / 4 = 5, gives 25.
            if (now > 0)
                col.cells->arena.reserve(col.cells->arena.size() / now * rows +
                                         col.cells->arena.size() % now * rows / now);
        }
    }
}

void rowappender::commit(n_svc_ds& store)
{
    Q_ASSERT(static_cast<int>(m_cells.size()) == store.columncount());
    store.d->adopt(std::move(m_cells), std::exchange(m_rows, 0));
    // The buffers were given away, so fresh ones are made and the fill records pointed at them
    // again.
    m_cells.assign(m_columns.size(), n_svc_ds::Private::columndata{});
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_columns[c].cells = &m_cells[c];
}

bool rowappender::text(int c, QStringView value)
{
    columnfill& col = m_columns[static_cast<size_t>(c)];
    // Lengths are UTF-16 units, so a character outside the basic plane counts as two.
    if (col.maxlength > 0 && static_cast<size_t>(value.size()) > col.maxlength)
        return false;
    // A null view and a full arena both answer a null cell; the flag tells them apart, so a null
    // text is stored as null and returns true.
    bool full = false;
    const textarena::cell cell = col.cells->arena.add(value, &full);
    if (full)
        return false;
    col.cells->text.push_back(cell);
    return true;
}

void rowappender::null(int c)
{
    columnfill& col = m_columns[static_cast<size_t>(c)];
    if (col.type == columntype::number)
        col.cells->number.push_back(std::numeric_limits<double>::quiet_NaN());
    else
        col.cells->text.push_back(textarena::cell{});
}

void rowappender::initial(int c)
{
    columnfill& col = m_columns[static_cast<size_t>(c)];
    if (col.type == columntype::number)
        col.cells->number.push_back(col.initialnumber);
    else
        col.cells->text.push_back(col.cells->arena.add(col.initialtext));
}

void rowappender::endrow()
{
    ++m_rows;
#ifndef QT_NO_DEBUG
    // Counting first lets each column be compared with the new total; a skipped or doubled value
    // shows here in debug builds.
    for (const columnfill& col : m_columns)
        Q_ASSERT((col.type == columntype::number ? col.cells->number.size() : col.cells->text.size()) == m_rows);
#endif
}

QString rowappender::fault(int c, int sourcerow, const QString& what) const
{
    return QStringLiteral("row %1, column '%2': ").arg(sourcerow).arg(m_definition[static_cast<size_t>(c)].name) + what;
}

// On a fault the column gets no entry, so the row is still incomplete and must not be ended as it
// stands.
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
        // Whole numbers beyond 2^53 in size are rounded to the nearest double.
        case QMetaType::LongLong: d = static_cast<double>(*static_cast<const qlonglong*>(p)); break;
        case QMetaType::UInt: d = *static_cast<const uint*>(p); break;
        case QMetaType::ULongLong: d = static_cast<double>(*static_cast<const qulonglong*>(p)); break;
        case QMetaType::Double: d = *static_cast<const double*>(p); break;
        default: return fault(c, sourcerow, QStringLiteral("expected a number"));
        }
        // NaN must not pass: in a number column it would read back as null.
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

// Works out the reason from the length alone. With a maximum of 5, a length of 6 reports the
// limit; a length of 5 can have been refused only by the arena, and gets the general message.
QString rowappender::textfault(int c, size_t length, int sourcerow) const
{
    const size_t max = m_columns[static_cast<size_t>(c)].maxlength;
    if (max > 0 && length > max)
        return fault(c, sourcerow, QStringLiteral("longer than %1 characters").arg(max));
    return fault(c, sourcerow, QStringLiteral("value not accepted"));
}

} // namespace zemexp

#include "n_svc_ds.h"

#include <zemexp/data/dataobjectregistry.h>
#include <zemexp/data/dsexpression_p.h>

#include <algorithm>
#include <unordered_map>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace zemexp {

namespace {
constexpr double nullnumber = std::numeric_limits<double>::quiet_NaN();
}

// Sorted (value, row) pairs of one column, so that `column = literal` finds its first row in
// O(log n) however large the table.
struct n_svc_ds::equalityindex {
    std::vector<std::pair<double, int>> numbers;
    std::vector<std::pair<QString, int>> texts;
    // First row per value of a number column: dense by value when the values are whole numbers in a
    // compact range (module tables' node ids), hashed otherwise. Built on first use.
    bool firstbuilt = false;
    double densemin = 0;
    std::vector<int> dense;
    std::unordered_map<double, int> first;
    /// The first row (1-based) holding `value`; 0 when none. Needs the first-row part built.
    [[nodiscard]] int firstrow(double value) const;
    /// Where a value's first row is kept in `dense`; none for a value outside it (or not whole).
    [[nodiscard]] std::optional<size_t> denseslot(double value) const
    {
        // The range check fails for NaN; densemin is whole, so a value is whole exactly when its
        // offset is.
        const double at = value - densemin;
        if (!(at >= 0 && at < static_cast<double>(dense.size())))
            return std::nullopt;
        const auto slot = static_cast<size_t>(at);
        return static_cast<double>(slot) == at ? std::optional<size_t>(slot) : std::nullopt;
    }
};

n_svc_ds::n_svc_ds(QObject* parent) : n_svc_base(parent), m_rows(std::make_shared<rowstore>()) {}
n_svc_ds::~n_svc_ds()
{
    giveupsqlimport();
}

int n_svc_ds::of_setdataobject(const QString& as_name)
{
    const tabledefinition* d = dataobjectregistry::of_find(as_name);
    if (!d) {
        of_setdefinition(tabledefinition{});
        return -1;
    }
    return of_setdefinition(*d);
}

int n_svc_ds::of_setdefinition(const tabledefinition& definition)
{
    m_name = definition.name;
    m_columns = definition.columns;
    m_rows = std::make_shared<rowstore>();
    m_rows->data.assign(m_columns.size(), columndata{});
    m_rowofid.clear();
    m_rowofiddirty = false;
    m_indexes.clear();
    m_indexes.resize(m_columns.size());
    for (const auto& row : definition.rows) {
        const int r = insertrow();
        for (int c = 0; c < columncount() && c < static_cast<int>(row.size()); ++c)
            setitem(r, c + 1, row[static_cast<size_t>(c)]);
    }
    return 1;
}

int n_svc_ds::of_clone(std::unique_ptr<n_svc_ds>& ads) const
{
    auto copy = std::make_unique<n_svc_ds>();
    copy->m_name = m_name;
    copy->m_columns = m_columns;
    copy->m_rows = m_rows; // shared until one side changes
    copy->m_nextrowid = m_nextrowid;
    copy->m_rowofiddirty = true;
    copy->m_indexes.resize(m_columns.size());
    ads = std::move(copy);
    return 1;
}

n_svc_ds::rowstore& n_svc_ds::writable()
{
    if (m_rows.use_count() > 1)
        m_rows = std::make_shared<rowstore>(*m_rows);
    return *m_rows;
}

int n_svc_ds::columnindex(const QString& as_column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(as_column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

const columndef* n_svc_ds::column(int ai_column) const
{
    if (ai_column < 1 || ai_column > columncount())
        return nullptr;
    return &m_columns[static_cast<size_t>(ai_column - 1)];
}

void n_svc_ds::clearindexes(int column) const
{
    if (column >= 0) {
        m_indexes[static_cast<size_t>(column)].reset();
        return;
    }
    for (auto& i : m_indexes)
        i.reset();
}

int n_svc_ds::insertrow(int al_before)
{
    const bool append = al_before < 1 || al_before > rowcount();
    rowstore& rows = writable();
    const auto pos = append ? rows.rowid.size() : static_cast<size_t>(al_before - 1);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const columndef& def = m_columns[c];
        columndata& d = rows.data[c];
        if (def.type == columntype::number) {
            const double v = def.initial.isNull() ? nullnumber : def.initial.toDouble();
            d.number.insert(d.number.begin() + static_cast<std::ptrdiff_t>(pos), v);
        } else {
            const QString v = def.initial.isNull() ? QString() : def.initial.toString();
            d.text.insert(d.text.begin() + static_cast<std::ptrdiff_t>(pos), d.arena.add(v));
        }
    }
    const qint64 id = m_nextrowid++;
    rows.rowid.insert(rows.rowid.begin() + static_cast<std::ptrdiff_t>(pos), id);
    if (append && !m_rowofiddirty) {
        m_rowofid.resize(static_cast<size_t>(id) + 1, -1);
        m_rowofid[static_cast<size_t>(id)] = static_cast<int>(pos);
    } else {
        m_rowofiddirty = true;
    }
    clearindexes(-1);
    return static_cast<int>(pos) + 1;
}

int n_svc_ds::deleterow(int al_row)
{
    if (!validrow(al_row))
        return -1;
    const auto pos = static_cast<std::ptrdiff_t>(al_row - 1);
    rowstore& rows = writable();
    for (auto& d : rows.data) {
        if (!d.number.empty())
            d.number.erase(d.number.begin() + pos);
        if (!d.text.empty())
            d.text.erase(d.text.begin() + pos);
    }
    rows.rowid.erase(rows.rowid.begin() + pos);
    m_rowofiddirty = true;
    clearindexes(-1);
    return 1;
}

void n_svc_ds::reset()
{
    // A fresh store: clearing a shared one would clear the other store's rows too.
    auto empty = std::make_shared<rowstore>();
    empty->data.assign(m_columns.size(), columndata{});
    m_rows = std::move(empty);
    m_rowofid.clear();
    m_rowofiddirty = false;
    clearindexes(-1);
}

int n_svc_ds::setitem(int al_row, int ai_column, const QVariant& value)
{
    const columndef* def = column(ai_column);
    if (!def || !validrow(al_row))
        return -1;
    columndata& d = writable().data[static_cast<size_t>(ai_column - 1)];
    const auto r = static_cast<size_t>(al_row - 1);
    if (def->type == columntype::number) {
        double v = nullnumber;
        if (!value.isNull()) {
            bool ok = false;
            const bool numeric = value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray;
            v = numeric ? value.toDouble(&ok) : 0.0;
            if (!ok || !std::isfinite(v))
                return -1;
        }
        d.number[r] = v;
    } else {
        if (value.isNull()) {
            d.text[r] = textarena::cell{};
        } else {
            if (value.typeId() != QMetaType::QString)
                return -1;
            QString v = value.toString();
            if (def->maxlength > 0 && v.size() > def->maxlength)
                return -1;
            bool full = false;
            const textarena::cell c = d.arena.add(v, &full);
            if (full)
                return -1;
            d.text[r] = c;
        }
    }
    clearindexes(ai_column - 1);
    return 1;
}

int n_svc_ds::setitem(int al_row, const QString& as_column, const QVariant& value)
{
    return setitem(al_row, columnindex(as_column), value);
}

QVariant n_svc_ds::getitem(int al_row, int ai_column) const
{
    const columndef* def = column(ai_column);
    if (!def || !validrow(al_row))
        return {};
    const columndata& d = data()[static_cast<size_t>(ai_column - 1)];
    const auto r = static_cast<size_t>(al_row - 1);
    if (def->type == columntype::number)
        return std::isnan(d.number[r]) ? QVariant() : QVariant(d.number[r]);
    return d.text[r].isnull() ? QVariant() : QVariant(d.arena.text(d.text[r]));
}

QString n_svc_ds::getitemstring(int al_row, int ai_column) const
{
    const columndef* def = column(ai_column);
    if (!def || !validrow(al_row))
        return {};
    const columndata& d = data()[static_cast<size_t>(ai_column - 1)];
    const auto r = static_cast<size_t>(al_row - 1);
    if (def->type == columntype::string)
        return d.arena.text(d.text[r]);
    return std::isnan(d.number[r]) ? QString() : QString::number(d.number[r], 'g', 17);
}

QString n_svc_ds::getitemstring(int al_row, const QString& as_column) const
{
    return getitemstring(al_row, columnindex(as_column));
}

std::optional<double> n_svc_ds::getitemnumber(int al_row, int ai_column) const
{
    const columndef* def = column(ai_column);
    if (!def || def->type != columntype::number || !validrow(al_row))
        return std::nullopt;
    const double v = data()[static_cast<size_t>(ai_column - 1)].number[static_cast<size_t>(al_row - 1)];
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

std::optional<double> n_svc_ds::getitemnumber(int al_row, const QString& as_column) const
{
    return getitemnumber(al_row, columnindex(as_column));
}

std::span<const double> n_svc_ds::of_numbers(int ai_column) const
{
    const columndef* def = column(ai_column);
    if (!def || def->type != columntype::number)
        return {};
    return data()[static_cast<size_t>(ai_column - 1)].number;
}

QStringView n_svc_ds::of_textat(int al_row, int ai_column) const
{
    const columndef* def = column(ai_column);
    if (!def || def->type != columntype::string || !validrow(al_row))
        return {};
    const columndata& d = data()[static_cast<size_t>(ai_column - 1)];
    return d.arena.view(d.text[static_cast<size_t>(al_row - 1)]);
}

std::optional<n_svc_ds::textcolumn> n_svc_ds::of_textcolumn(int ai_column) const
{
    const columndef* def = column(ai_column);
    if (!def || def->type != columntype::string)
        return std::nullopt;
    const columndata& d = data()[static_cast<size_t>(ai_column - 1)];
    return textcolumn(&d.text, &d.arena);
}

qint64 n_svc_ds::getrowidfromrow(int al_row) const
{
    return validrow(al_row) ? rowids()[static_cast<size_t>(al_row - 1)] : 0;
}

int n_svc_ds::getrowfromrowid(qint64 al_rowid) const
{
    if (m_rowofiddirty) {
        m_rowofid.assign(static_cast<size_t>(m_nextrowid), -1);
        const std::vector<qint64>& ids = rowids();
        for (size_t r = 0; r < ids.size(); ++r)
            m_rowofid[static_cast<size_t>(ids[r])] = static_cast<int>(r);
        m_rowofiddirty = false;
    }
    if (al_rowid < 1 || al_rowid >= static_cast<qint64>(m_rowofid.size()))
        return 0;
    return m_rowofid[static_cast<size_t>(al_rowid)] + 1;
}

const n_svc_ds::equalityindex& n_svc_ds::indexfor(int column) const
{
    auto& slot = m_indexes[static_cast<size_t>(column)];
    if (!slot) {
        slot = std::make_unique<equalityindex>();
        const columndata& d = data()[static_cast<size_t>(column)];
        if (m_columns[static_cast<size_t>(column)].type == columntype::number) {
            slot->numbers.reserve(d.number.size());
            for (size_t r = 0; r < d.number.size(); ++r) {
                if (!std::isnan(d.number[r]))
                    slot->numbers.emplace_back(d.number[r], static_cast<int>(r));
            }
            std::sort(slot->numbers.begin(), slot->numbers.end());
        } else {
            slot->texts.reserve(d.text.size());
            for (size_t r = 0; r < d.text.size(); ++r) {
                if (!d.text[r].isnull())
                    slot->texts.emplace_back(d.arena.text(d.text[r]), static_cast<int>(r));
            }
            std::sort(slot->texts.begin(), slot->texts.end());
        }
    }
    return *slot;
}

const n_svc_ds::equalityindex& n_svc_ds::firstrowindex(int column) const
{
    auto& slot = m_indexes[static_cast<size_t>(column)];
    if (!slot)
        slot = std::make_unique<equalityindex>();
    equalityindex& idx = *slot;
    if (idx.firstbuilt)
        return idx;
    idx.firstbuilt = true;
    const std::vector<double>& values = data()[static_cast<size_t>(column)].number;
    double lo = 0;
    double hi = -1;
    bool whole = true;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        // Whole and of a size a double holds exactly (the cast is checked after the size).
        if (!(std::abs(v) <= 1e15) || static_cast<double>(static_cast<std::int64_t>(v)) != v) {
            whole = false;
            break;
        }
        if (hi < lo) {
            lo = hi = v;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const double span = hi - lo + 1;
    if (whole && span >= 1 && span <= 4.0 * static_cast<double>(values.size()) + 16) {
        idx.densemin = lo;
        idx.dense.assign(static_cast<size_t>(span), 0);
        for (size_t r = values.size(); r-- > 0;) { // last write wins: the first row in row order
            if (!std::isnan(values[r]))
                idx.dense[static_cast<size_t>(values[r] - lo)] = static_cast<int>(r) + 1;
        }
    } else {
        idx.first.reserve(values.size());
        for (size_t r = 0; r < values.size(); ++r) {
            if (!std::isnan(values[r]))
                idx.first.emplace(values[r], static_cast<int>(r) + 1);
        }
    }
    return idx;
}

int n_svc_ds::equalityindex::firstrow(double value) const
{
    if (!dense.empty() || first.empty()) {
        const auto slot = denseslot(value);
        return slot ? dense[*slot] : 0;
    }
    if (std::isnan(value))
        return 0;
    const auto it = first.find(value);
    return it == first.end() ? 0 : it->second;
}

int n_svc_ds::of_findfirst(int ai_column, double value) const
{
    const columndef* def = column(ai_column);
    if (!def || def->type != columntype::number || std::isnan(value))
        return 0;
    return firstrowindex(ai_column - 1).firstrow(value);
}

std::vector<int> n_svc_ds::of_findfirst(int ai_column, std::span<const double> values) const
{
    std::vector<int> rows(values.size(), 0);
    const columndef* def = column(ai_column);
    if (!def || def->type != columntype::number)
        return rows;
    const equalityindex& idx = firstrowindex(ai_column - 1);
    if (idx.dense.empty()) {
        for (size_t i = 0; i < values.size(); ++i)
            rows[i] = idx.firstrow(values[i]);
        return rows;
    }
    // The dense lookups of firstrow, in a loop of their own: the values are often in no order, so
    // each slot is asked for a few values ahead of its use.
    constexpr size_t ahead = 16;
    const double size = static_cast<double>(idx.dense.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i + ahead < values.size()) {
            // Only a hint: the range is checked (an address outside would be a wasted fetch), wholeness not.
            const double later = values[i + ahead] - idx.densemin;
            if (later >= 0 && later < size)
                __builtin_prefetch(&idx.dense[static_cast<size_t>(later)]);
        }
        const auto slot = idx.denseslot(values[i]);
        rows[i] = slot ? idx.dense[*slot] : 0;
    }
    return rows;
}

int n_svc_ds::find(const QString& as_expression, int al_start, int al_end) const
{
    const auto resolver = [this](const QString& name) -> std::optional<std::pair<int, columntype>> {
        const int c = columnindex(name);
        if (c < 1)
            return std::nullopt;
        return std::make_pair(c - 1, m_columns[static_cast<size_t>(c - 1)].type);
    };
    const auto expr = dsexpression::of_parse(as_expression, resolver);
    if (!expr)
        return -1;
    const int first = std::max(al_start, 1);
    const int last = std::min(al_end, rowcount());
    if (first > last)
        return 0;

    if (const auto eq = expr->of_simpleequality()) {
        const auto& idx = indexfor(eq->first);
        int row = -1;
        if (m_columns[static_cast<size_t>(eq->first)].type == columntype::number) {
            const std::pair<double, int> key{eq->second.toDouble(), first - 1};
            const auto it = std::lower_bound(idx.numbers.begin(), idx.numbers.end(), key);
            if (it != idx.numbers.end() && it->first == key.first)
                row = it->second;
        } else {
            const std::pair<QString, int> key{eq->second.toString(), first - 1};
            const auto it = std::lower_bound(idx.texts.begin(), idx.texts.end(), key);
            if (it != idx.texts.end() && it->first == key.first)
                row = it->second;
        }
        return (row >= 0 && row + 1 <= last) ? row + 1 : 0;
    }

    for (int r = first; r <= last; ++r) {
        if (expr->of_matches([&](int c) { return getitem(r, c + 1); }))
            return r;
    }
    return 0;
}

} // namespace zemexp

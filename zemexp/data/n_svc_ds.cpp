/*
 * Keeps a table column by column, number cells as doubles with NaN for null and text cells as
 * handles into the column's arena, beside a parallel list of row ids. Public row and column
 * numbers count from 1 and are shifted to 0-based positions for the vectors and the Private
 * helpers. Writers go through writable(), which parts the rows from a clone still sharing them,
 * and then drop what the change made stale: column indexes and, when rows move, the row-id map.
 * Lookups rebuild these on demand, so const methods also write cached state. Setting a definition
 * sizes the cell columns and index slots that later calls subscript.
 */
#include "n_svc_ds_p.h"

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
// Marks a null in a number column. NaN compares unequal even to itself, so null tests need
// std::isnan, and setitem refuses NaN as a value to keep the mark unambiguous.
constexpr double nullnumber = std::numeric_limits<double>::quiet_NaN();
}

// Sorted (value, row) pairs of one column, so that `column = literal` finds its first row in
// O(log n) however large the table.
struct n_svc_ds::Private::equalityindex {
    // Rows here are 0-based, unlike those in dense and first. Sorting by value and then row keeps
    // equal values in table order: cells 7, 5, 7 give (5,1), (7,0), (7,2). Nulls are left out.
    std::vector<std::pair<double, int>> numbers;
    std::vector<std::pair<QString, int>> texts;
    bool sortedbuilt = false; // numbers or texts; built on first use
    // First row per value of a number column: dense by value when the values are whole numbers in a
    // compact range (module tables' node ids), hashed otherwise. Built on first use.
    bool firstbuilt = false;
    double densemin = 0;
    // Slot i holds the 1-based first row of the value densemin + i, or 0 when no row has it.
    std::vector<int> dense;
    // Filled only when the values do not suit dense; at most one of the two has content.
    std::unordered_map<double, int> first;
    /// The first row (1-based) holding `value`; 0 when none. Needs the first-row part built.
    [[nodiscard]] int firstrow(double value) const;
    /// `firstrow` of each of `values` into `rows` (as many).
    void firstrows(std::span<const double> values, std::vector<int>& rows) const;
    /// Where a value's first row is kept in `dense`; none for a value outside it (or not whole).
    [[nodiscard]] std::optional<size_t> denseslot(double value) const
    {
        // The range check fails for NaN; densemin is whole, so a value is whole exactly when its
        // offset is.
        const double at = value - densemin;
        // Must come before the cast below, since converting a double outside size_t's range is
        // undefined. With densemin 10 and three slots, 9 and 13 stop here, while 11.5 passes as
        // offset 1.5 and is turned away by the wholeness test.
        if (!(at >= 0 && at < static_cast<double>(dense.size())))
            return std::nullopt;
        const auto slot = static_cast<size_t>(at);
        return static_cast<double>(slot) == at ? std::optional<size_t>(slot) : std::nullopt;
    }
};

// Starts with an empty rowstore so that writable() has something to dereference before a
// definition is set.
n_svc_ds::Private::Private() : m_rows(std::make_shared<rowstore>()) {}
// The SQL importer goes first (it is declared last): it gives up a load in flight.
n_svc_ds::Private::~Private() = default;

n_svc_ds::n_svc_ds(QObject* parent) : n_svc_base(parent), d(std::make_unique<Private>()) {}
// Defaulted here because unique_ptr needs the complete Private to delete it, and the public header
// only declares that type.
n_svc_ds::~n_svc_ds() = default;

QString n_svc_ds::of_getdataobject() const
{
    return d->m_name;
}

void n_svc_ds::of_setreadlimit(qint64 al_bytes)
{
    d->m_readlimit = al_bytes;
}

qint64 n_svc_ds::of_getreadlimit() const
{
    return d->m_readlimit;
}

void n_svc_ds::of_setsqliteimmutable(bool ab_immutable)
{
    d->m_sqliteimmutable = ab_immutable;
}

bool n_svc_ds::of_getsqliteimmutable() const
{
    return d->m_sqliteimmutable;
}

int n_svc_ds::columncount() const
{
    return d->columncount();
}

int n_svc_ds::rowcount() const
{
    return d->rowcount();
}

int n_svc_ds::of_setdataobject(const QString& as_name)
{
    // An unknown name still replaces the current definition, with an empty one, so the old columns
    // and rows do not outlive a failed switch.
    const tabledefinition* definition = dataobjectregistry::of_find(as_name);
    if (!definition) {
        of_setdefinition(tabledefinition{});
        return -1;
    }
    return of_setdefinition(*definition);
}

int n_svc_ds::of_setdefinition(const tabledefinition& definition)
{
    d->m_name = definition.name;
    d->m_columns = definition.columns;
    // Clearing before the resize discards the old definition's indexes; a resize alone would keep
    // those of the leading columns. Columns and index slots must both be in place before
    // clearrows(), which sizes the cell data from m_columns.
    d->m_indexes.clear();
    d->m_indexes.resize(d->m_columns.size());
    d->clearrows();
    for (const auto& row : definition.rows) {
        const int r = insertrow();
        // Stored rows may be shorter or longer than the column list. Missing cells keep the
        // initial value insertrow gave them, surplus ones are ignored, and a value that setitem
        // refuses also leaves the initial value.
        for (int c = 0; c < d->columncount() && c < static_cast<int>(row.size()); ++c)
            setitem(r, c + 1, row[static_cast<size_t>(c)]);
    }
    return 1;
}

int n_svc_ds::of_clone(std::unique_ptr<n_svc_ds>& ads) const
{
    auto copy = std::make_unique<n_svc_ds>();
    Private& to = *copy->d;
    to.m_name = d->m_name;
    to.m_columns = d->m_columns;
    to.m_rows = d->m_rows; // shared until one side changes
    // Rows keep their ids in the copy, so its counter has to continue from the same point or new
    // rows would repeat ids already in use.
    to.m_nextrowid = d->m_nextrowid;
    // The id map and the indexes are not copied; the copy builds its own at the first lookup that
    // needs them.
    to.m_rowofiddirty = true;
    to.m_indexes.resize(d->m_columns.size());
    ads = std::move(copy);
    return 1;
}

n_svc_ds::Private::rowstore& n_svc_ds::Private::writable()
{
    // A count above one means a clone still reads these rows, so this store moves to a deep copy
    // and leaves the shared one untouched. Call this before taking references into the cells,
    // because the swap leaves older ones pointing at the other store's data. It does not drop
    // indexes; that stays with the caller.
    if (m_rows.use_count() > 1)
        m_rows = std::make_shared<rowstore>(*m_rows);
    return *m_rows;
}

void n_svc_ds::Private::clearrows()
{
    // A fresh rowstore is swapped in instead of emptying the current one, which a clone may share.
    // m_nextrowid is left alone, so ids from before a reset are not handed out again.
    auto empty = std::make_shared<rowstore>();
    empty->data.assign(m_columns.size(), columndata{});
    m_rows = std::move(empty);
    m_rowofid.clear();
    m_rowofiddirty = false;
    clearindexes(-1);
}

void n_svc_ds::Private::adopt(std::vector<columndata>&& staged, size_t rows)
{
    // Besides emptying the store, this leaves m_rows unshared, which is why the next line may
    // write to it without writable(). The caller must supply a staged column for each column of
    // the definition, with `rows` cells in the vector that matches its type.
    clearrows();
    rowstore& to = *m_rows;
    for (size_t c = 0; c < to.data.size(); ++c)
        to.data[c] = std::move(staged[c]);
    to.rowid.reserve(rows);
    for (size_t r = 0; r < rows; ++r)
        to.rowid.push_back(m_nextrowid++);
    // Has to follow clearrows(), which marks the map as up to date; the new ids are not in it yet.
    m_rowofiddirty = true;
}

int n_svc_ds::columnindex(const QString& as_column) const
{
    const std::vector<columndef>& columns = d->m_columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The first match wins if two names differ only in case. The result is 1-based, so 0 is
        // free to mean not found, and the overloads taking a name pass that 0 on to be rejected as
        // a bad column.
        if (columns[i].name.compare(as_column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

const columndef* n_svc_ds::column(int ai_column) const
{
    return d->column(ai_column);
}

void n_svc_ds::Private::clearindexes(int column) const
{
    // A change to one cell affects only its own column's index. A negative column drops them all,
    // as needed when rows shift, because the indexes store row numbers.
    if (column >= 0) {
        m_indexes[static_cast<size_t>(column)].reset();
        return;
    }
    for (auto& i : m_indexes)
        i.reset();
}

int n_svc_ds::insertrow(int al_before)
{
    // Row 0, negative rows and rows past the end all append. In a table of 3 rows, al_before 3
    // gives position 2, before the last row, while 4 gives position 3, the end.
    const bool append = al_before < 1 || al_before > d->rowcount();
    Private::rowstore& rows = d->writable();
    const auto pos = append ? rows.rowid.size() : static_cast<size_t>(al_before - 1);
    // Every column gets a cell at the same position, and the id list follows below, so that one
    // position addresses the same row in all of them.
    for (size_t c = 0; c < d->m_columns.size(); ++c) {
        const columndef& def = d->m_columns[c];
        Private::columndata& cells = rows.data[c];
        if (def.type == columntype::number) {
            const double v = def.initial.isNull() ? nullnumber : def.initial.toDouble();
            cells.number.insert(cells.number.begin() + static_cast<std::ptrdiff_t>(pos), v);
        } else {
            const QString v = def.initial.isNull() ? QString() : def.initial.toString();
            cells.text.insert(cells.text.begin() + static_cast<std::ptrdiff_t>(pos), cells.arena.add(v));
        }
    }
    const qint64 id = d->m_nextrowid++;
    rows.rowid.insert(rows.rowid.begin() + static_cast<std::ptrdiff_t>(pos), id);
    // Appending moves no other row, so a current map can be extended in place, with -1 filling any
    // unused ids. This keeps a series of appends from forcing a full rebuild. An insert further up
    // shifts the later rows and leaves the rebuild to getrowfromrowid.
    if (append && !d->m_rowofiddirty) {
        d->m_rowofid.resize(static_cast<size_t>(id) + 1, -1);
        d->m_rowofid[static_cast<size_t>(id)] = static_cast<int>(pos);
    } else {
        d->m_rowofiddirty = true;
    }
    d->clearindexes(-1);
    return static_cast<int>(pos) + 1;
}

int n_svc_ds::deleterow(int al_row)
{
    if (!d->validrow(al_row))
        return -1;
    const auto pos = static_cast<std::ptrdiff_t>(al_row - 1);
    Private::rowstore& rows = d->writable();
    for (auto& cells : rows.data) {
        // A column fills only the vector of its own type. The other one stays empty, and erasing
        // from it would be undefined.
        if (!cells.number.empty())
            cells.number.erase(cells.number.begin() + pos);
        if (!cells.text.empty())
            cells.text.erase(cells.text.begin() + pos);
    }
    rows.rowid.erase(rows.rowid.begin() + pos);
    d->m_rowofiddirty = true;
    d->clearindexes(-1);
    return 1;
}

void n_svc_ds::reset()
{
    d->clearrows();
}

int n_svc_ds::setitem(int al_row, int ai_column, const QVariant& value)
{
    const columndef* def = d->column(ai_column);
    if (!def || !d->validrow(al_row))
        return -1;
    Private::columndata& cells = d->writable().data[static_cast<size_t>(ai_column - 1)];
    const auto r = static_cast<size_t>(al_row - 1);
    if (def->type == columntype::number) {
        double v = nullnumber;
        if (!value.isNull()) {
            bool ok = false;
            // Texts and byte arrays are refused even when QVariant could convert them, so "12"
            // does not become 12 in a number column. For them ok stays false, and the check below
            // returns -1 with the cell unchanged.
            const bool numeric = value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray;
            v = numeric ? value.toDouble(&ok) : 0.0;
            if (!ok || !std::isfinite(v))
                return -1;
        }
        cells.number[r] = v;
    } else {
        // Tested before the type, so a null of any type clears the cell.
        if (value.isNull()) {
            cells.text[r] = textarena::cell{};
        } else {
            if (value.typeId() != QMetaType::QString)
                return -1;
            QString v = value.toString();
            // A longer text is refused, not cut: with maxlength 3, "abcd" returns -1 and the old
            // text stays. The length counts UTF-16 units, and a maxlength of 0 or less sets no
            // limit.
            if (def->maxlength > 0 && v.size() > def->maxlength)
                return -1;
            // The arena reports through this flag that it cannot take the text. The cell is
            // assigned only afterwards, so it keeps its old content on failure.
            bool full = false;
            const textarena::cell c = cells.arena.add(v, &full);
            if (full)
                return -1;
            cells.text[r] = c;
        }
    }
    // Row positions and ids are unchanged, so the id map and the other columns' indexes remain
    // valid.
    d->clearindexes(ai_column - 1);
    return 1;
}

int n_svc_ds::setitem(int al_row, const QString& as_column, const QVariant& value)
{
    return setitem(al_row, columnindex(as_column), value);
}

QVariant n_svc_ds::getitem(int al_row, int ai_column) const
{
    const columndef* def = d->column(ai_column);
    if (!def || !d->validrow(al_row))
        return {};
    const Private::columndata& cells = d->data()[static_cast<size_t>(ai_column - 1)];
    const auto r = static_cast<size_t>(al_row - 1);
    if (def->type == columntype::number)
        return std::isnan(cells.number[r]) ? QVariant() : QVariant(cells.number[r]);
    return cells.text[r].isnull() ? QVariant() : QVariant(cells.arena.text(cells.text[r]));
}

QString n_svc_ds::getitemstring(int al_row, int ai_column) const
{
    const columndef* def = d->column(ai_column);
    if (!def || !d->validrow(al_row))
        return {};
    const Private::columndata& cells = d->data()[static_cast<size_t>(ai_column - 1)];
    const auto r = static_cast<size_t>(al_row - 1);
    if (def->type == columntype::string)
        return cells.arena.text(cells.text[r]);
    // Seventeen significant digits are enough to read the same double back. The price is that 0.1
    // comes out as 0.10000000000000001, while 12 stays 12.
    return std::isnan(cells.number[r]) ? QString() : QString::number(cells.number[r], 'g', 17);
}

QString n_svc_ds::getitemstring(int al_row, const QString& as_column) const
{
    return getitemstring(al_row, columnindex(as_column));
}

std::optional<double> n_svc_ds::getitemnumber(int al_row, int ai_column) const
{
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::number || !d->validrow(al_row))
        return std::nullopt;
    const double v = d->data()[static_cast<size_t>(ai_column - 1)].number[static_cast<size_t>(al_row - 1)];
    // Null and a bad position give the same nullopt; callers that must tell them apart have to
    // check the row and column first.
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
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::number)
        return {};
    // The vector converts to a span over its own storage, so nothing is copied, and an insert or a
    // split from a clone leaves the span dangling.
    return d->data()[static_cast<size_t>(ai_column - 1)].number;
}

QStringView n_svc_ds::of_textat(int al_row, int ai_column) const
{
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::string || !d->validrow(al_row))
        return {};
    const Private::columndata& cells = d->data()[static_cast<size_t>(ai_column - 1)];
    return cells.arena.view(cells.text[static_cast<size_t>(al_row - 1)]);
}

std::optional<n_svc_ds::textcolumn> n_svc_ds::of_textcolumn(int ai_column) const
{
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::string)
        return std::nullopt;
    const Private::columndata& cells = d->data()[static_cast<size_t>(ai_column - 1)];
    // Holds pointers to the cells and their arena, since a cell can only be read through the arena
    // it was added to.
    return textcolumn(&cells.text, &cells.arena);
}

qint64 n_svc_ds::getrowidfromrow(int al_row) const
{
    return d->validrow(al_row) ? d->rowids()[static_cast<size_t>(al_row - 1)] : 0;
}

std::span<const qint64> n_svc_ds::of_rowids() const
{
    return d->rowids();
}

int n_svc_ds::getrowfromrowid(qint64 al_rowid) const
{
    // Rebuilds the map from id to 0-based row. With ids 1 and 3 left and 4 as the next id, it
    // becomes -1, 0, -1, 1: id 3 gives row 2, and the deleted id 2 gives -1 + 1 = 0, the answer
    // for no row.
    if (d->m_rowofiddirty) {
        d->m_rowofid.assign(static_cast<size_t>(d->m_nextrowid), -1);
        const std::vector<qint64>& ids = d->rowids();
        for (size_t r = 0; r < ids.size(); ++r)
            d->m_rowofid[static_cast<size_t>(ids[r])] = static_cast<int>(r);
        d->m_rowofiddirty = false;
    }
    // Ids issued after a clean map was last extended, or never issued, may lie outside it, so the
    // bound is the map's size.
    if (al_rowid < 1 || al_rowid >= static_cast<qint64>(d->m_rowofid.size()))
        return 0;
    return d->m_rowofid[static_cast<size_t>(al_rowid)] + 1;
}

const n_svc_ds::Private::equalityindex& n_svc_ds::Private::indexfor(int column) const
{
    auto& slot = m_indexes[static_cast<size_t>(column)];
    if (!slot)
        slot = std::make_unique<equalityindex>();
    if (!slot->sortedbuilt) {
        // Its own flag: the first-row part (of_findfirst) may have made the index already.
        slot->sortedbuilt = true;
        const columndata& cells = data()[static_cast<size_t>(column)];
        if (m_columns[static_cast<size_t>(column)].type == columntype::number) {
            slot->numbers.reserve(cells.number.size());
            for (size_t r = 0; r < cells.number.size(); ++r) {
                // NaN has no place in an ordering and would break what std::sort requires, so
                // nulls never enter the index and cannot be found through it.
                if (!std::isnan(cells.number[r]))
                    slot->numbers.emplace_back(cells.number[r], static_cast<int>(r));
            }
            std::sort(slot->numbers.begin(), slot->numbers.end());
        } else {
            slot->texts.reserve(cells.text.size());
            for (size_t r = 0; r < cells.text.size(); ++r) {
                if (!cells.text[r].isnull())
                    slot->texts.emplace_back(cells.arena.text(cells.text[r]), static_cast<int>(r));
            }
            std::sort(slot->texts.begin(), slot->texts.end());
        }
    }
    return *slot;
}

const n_svc_ds::Private::equalityindex& n_svc_ds::Private::firstrowindex(int column) const
{
    auto& slot = m_indexes[static_cast<size_t>(column)];
    if (!slot)
        slot = std::make_unique<equalityindex>();
    equalityindex& idx = *slot;
    if (idx.firstbuilt)
        return idx;
    idx.firstbuilt = true;
    const std::vector<double>& values = data()[static_cast<size_t>(column)].number;
    // hi below lo means no value seen yet. A column with only nulls ends with a span of 0 and
    // takes the hashed branch, which then stays empty.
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
    // The dense table may have at most four slots per row plus 16, which bounds its memory when
    // ids are spread out. Values 10, 12, 10 span 3 slots against a limit of 28 and give dense = 1,
    // 0, 2. An early break leaves lo and hi incomplete, but whole is then false and they are not
    // used.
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
            // emplace keeps an existing entry, so going forward retains the first row of a
            // repeated value.
            if (!std::isnan(values[r]))
                idx.first.emplace(values[r], static_cast<int>(r) + 1);
        }
    }
    return idx;
}

int n_svc_ds::Private::equalityindex::firstrow(double value) const
{
    // The second condition covers a column without values: dense is empty too, so denseslot finds
    // no slot and the answer is 0.
    if (!dense.empty() || first.empty()) {
        const auto slot = denseslot(value);
        return slot ? dense[*slot] : 0;
    }
    if (std::isnan(value))
        return 0;
    const auto it = first.find(value);
    return it == first.end() ? 0 : it->second;
}

void n_svc_ds::Private::equalityindex::firstrows(std::span<const double> values, std::vector<int>& rows) const
{
    // The caller must have sized rows to match values, as nothing is appended here. Without a
    // dense table each value goes through firstrow.
    if (dense.empty()) {
        for (size_t i = 0; i < values.size(); ++i)
            rows[i] = firstrow(values[i]);
        return;
    }
    // The dense lookups of firstrow, in a loop of their own: the values are often in no order, so
    // each slot is asked for a few values ahead of its use.
    constexpr size_t ahead = 16;
    const double size = static_cast<double>(dense.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i + ahead < values.size()) {
            // Only a hint: the range is checked (an address outside would be a wasted fetch), wholeness not.
            const double later = values[i + ahead] - densemin;
            if (later >= 0 && later < size)
                __builtin_prefetch(&dense[static_cast<size_t>(later)]);
        }
        const auto slot = denseslot(values[i]);
        rows[i] = slot ? dense[*slot] : 0;
    }
}

int n_svc_ds::of_findfirst(int ai_column, double value) const
{
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::number || std::isnan(value))
        return 0;
    return d->firstrowindex(ai_column - 1).firstrow(value);
}

std::vector<int> n_svc_ds::of_findfirst(int ai_column, std::span<const double> values) const
{
    // Filled with zeros up front, so a bad or string column still yields one "none" per value.
    std::vector<int> rows(values.size(), 0);
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::number)
        return rows;
    d->firstrowindex(ai_column - 1).firstrows(values, rows);
    return rows;
}

int n_svc_ds::of_findnext(int ai_column, double value, int al_after) const
{
    const columndef* def = d->column(ai_column);
    if (!def || def->type != columntype::number || std::isnan(value))
        return 0;
    // Only the sorted pairs can step through repeats; the first-row part keeps a single row per
    // value. With 7 in rows 2 and 5 the pairs are (7,1) and (7,4): al_after 2 searches from (7,2)
    // and returns 5, and al_after 5 finds nothing and returns 0.
    const auto& numbers = d->indexfor(ai_column - 1).numbers;
    // Pairs hold 0-based rows, so the rows after the 1-based al_after start at al_after.
    const auto it = std::lower_bound(numbers.begin(), numbers.end(), std::make_pair(value, std::max(al_after, 0)));
    return (it != numbers.end() && it->first == value) ? it->second + 1 : 0;
}

int n_svc_ds::find(const QString& as_expression, int al_start, int al_end) const
{
    // The parser works with 0-based columns and columnindex with 1-based ones, hence the shift
    // here and the c + 1 when the scan below calls getitem.
    const auto resolver = [this](const QString& name) -> std::optional<std::pair<int, columntype>> {
        const int c = columnindex(name);
        if (c < 1)
            return std::nullopt;
        return std::make_pair(c - 1, d->m_columns[static_cast<size_t>(c - 1)].type);
    };
    const auto expr = dsexpression::of_parse(as_expression, resolver);
    // Parsing precedes the range check, so a malformed expression gives -1 even on an empty table.
    if (!expr)
        return -1;
    const int first = std::max(al_start, 1);
    const int last = std::min(al_end, d->rowcount());
    if (first > last)
        return 0;

    // The key pairs the literal with the 0-based start row, so lower_bound lands on the first
    // match at or after al_start. With 7 in rows 2 and 5 and a start of 3, the key (7,2) reaches
    // (7,4), which is row 5; an al_end of 4 then turns that into 0.
    if (const auto eq = expr->of_simpleequality()) {
        const auto& idx = d->indexfor(eq->first);
        int row = -1;
        if (d->m_columns[static_cast<size_t>(eq->first)].type == columntype::number) {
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

    // Any other expression is tested row by row in table order, so the cost grows with the range.
    // getitem turns a null cell into a null QVariant, which of_matches never treats as equal.
    for (int r = first; r <= last; ++r) {
        if (expr->of_matches([&](int c) { return getitem(r, c + 1); }))
            return r;
    }
    return 0;
}

} // namespace zemexp

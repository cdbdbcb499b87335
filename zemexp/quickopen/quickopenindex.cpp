#include "quickopenindex_p.h"

#include <zemexp/framework/treemodel_p.h>

#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <limits>

namespace zemexp {

namespace {

// What m_consumed holds per item: a number of query characters below the query's length, which
// stays right for every longer query typed after it (the first character the path lacks is still
// lacking); `full` when the path took all of some earlier query, so a longer one must look again;
// `fullnow` when it took all of the query being searched.
constexpr std::uint16_t full = 0x7FFF;
constexpr std::uint16_t fullnow = 0xFFFF;
// A part of a parallel scan: enough items that a helper's start costs little beside them. A search
// of fewer runs on the calling thread alone.
constexpr size_t partitems = 8192;
constexpr int maxparts = 64;

std::uint16_t saturate(qsizetype n)
{
    return static_cast<std::uint16_t>(std::min<qsizetype>(n, std::numeric_limits<std::uint16_t>::max()));
}

// Best first: a label match, a higher score, a shorter path, earlier in the tree.
bool better(const quickopenmatch& a, const quickopenmatch& b)
{
    if (a.inlabel != b.inlabel)
        return a.inlabel;
    if (a.score != b.score)
        return a.score > b.score;
    if (a.pathlen != b.pathlen)
        return a.pathlen < b.pathlen;
    return a.rank < b.rank;
}

// better() as one number, larger for better: label match, score, shorter path, earlier in the tree.
static_assert(fuzzymatcher::maxquery * (fuzzymatcher::charscore + fuzzymatcher::firstbonus) < 0x8000,
              "a score fits in 15 bits");
constexpr std::uint64_t orderkey(bool inlabel, int score, int pathlen, int rank)
{
    return (std::uint64_t(inlabel) << 63) | (std::uint64_t(std::clamp(score, 0, 0x7FFF)) << 48) |
           (std::uint64_t(0xFFFF - std::clamp(pathlen, 0, 0xFFFF)) << 32) |
           (std::uint64_t(0xFFFFFFFFu) - static_cast<std::uint32_t>(rank));
}

std::uint64_t orderkey(const quickopenmatch& m)
{
    return orderkey(m.inlabel, m.score, m.pathlen, m.rank);
}

// Keeps the best `limit` matches in `heap`, the worst of them at its front; true when `x` was kept.
bool keepbest(std::vector<quickopenmatch>& heap, const quickopenmatch& x, int limit)
{
    const auto worse = [](const quickopenmatch& a, const quickopenmatch& b) { return better(a, b); };
    if (static_cast<int>(heap.size()) < limit) {
        heap.push_back(x);
        std::push_heap(heap.begin(), heap.end(), worse);
        return true;
    }
    if (!better(x, heap.front()))
        return false;
    std::pop_heap(heap.begin(), heap.end(), worse);
    heap.back() = x;
    std::push_heap(heap.begin(), heap.end(), worse);
    return true;
}

// Visits the model's items in tree order (parents before children, siblings in order) while
// `visit` returns true.
template <class F>
void walktree(const treemodel& model, F&& visit)
{
    std::vector<std::pair<int, int>> stack{{0, 0}}; // item, next child row
    while (!stack.empty()) {
        auto& [node, row] = stack.back();
        if (row >= model.of_childcount(node)) {
            stack.pop_back();
            continue;
        }
        const int child = model.of_child(node, row++);
        if (!visit(child))
            return;
        stack.emplace_back(child, 0);
    }
}

} // namespace

quickopenindex::quickopenindex(const treemodel* model, QObject* parent) : QObject(parent), m_model(model)
{
    if (!model)
        return;
    auto refilled = [this] {
        drop();
        Q_EMIT reset();
    };
    connect(model, &QAbstractItemModel::modelReset, this, refilled);
    connect(model, &QAbstractItemModel::rowsInserted, this, refilled);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refilled);
    connect(model, &QAbstractItemModel::layoutChanged, this, refilled);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, refilled](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (!m_built || (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)))
                    return;
                if (from == to && m_model)
                    labelchanged(m_model->of_node(from));
                else
                    refilled();
            });
}

quickopenindex::~quickopenindex() = default;

void quickopenindex::of_setmarker(const QString& as_marker)
{
    if (as_marker == m_marker)
        return;
    m_marker = as_marker;
    drop();
}

void quickopenindex::drop()
{
    m_built = false;
    // Released, not only cleared: a large table's index should not outlive the table.
    std::vector<entry>().swap(m_entries);
    std::vector<int>().swap(m_rank);
    std::vector<block>().swap(m_blocks);
    std::vector<std::uint16_t>().swap(m_consumed);
    forgetmatches();
    m_matcher = fuzzymatcher();
    m_lastnarrowed = false;
}

void quickopenindex::forgetmatches()
{
    std::vector<level>().swap(m_levels);
    std::vector<std::uint64_t>().swap(m_pathmatches);
    m_pathcount = 0;
    m_pathquery.clear();
    m_pathknown = false;
    m_pathexact = true;
    m_consumedvalid = false;
    m_count = 0;
}

void quickopenindex::runparts(int count, const std::function<void(int)>& part)
{
    if (count <= 1) {
        part(0); // no threads for a small tree
        return;
    }
    if (!m_parts)
        m_parts = std::make_unique<parallelparts>();
    m_parts->run(count, part);
}

int quickopenindex::of_count() const
{
    return m_model ? m_model->of_count() : 0;
}

QStringView quickopenindex::label(int item) const
{
    return unmarked(m_model->of_label(item));
}

QStringView quickopenindex::unmarked(QStringView s) const
{
    // The last character first: this runs for every label a search reads.
    const qsizetype k = m_marker.size();
    if (k > 0 && s.size() >= k && s.back() == m_marker.back() && s.right(k) == QStringView(m_marker))
        s.chop(k);
    return s;
}

QStringView quickopenindex::of_label(int item) const
{
    if (!m_model || item < 1 || item > m_model->of_count())
        return {};
    return label(item);
}

int quickopenindex::throughlen(int item) const
{
    const qsizetype own = label(item).size();
    if (m_model->of_parent(item) <= 0)
        return saturate(own);
    return saturate(m_entries[static_cast<size_t>(item)].pathlen + separator.size() + own);
}

// One block's texts and entries, and its labels' lengths for the paths. Runs on any thread: it
// reads the model and writes only its own block and items.
void quickopenindex::buildblock(int b, std::vector<std::uint16_t>& lengths)
{
    const treemodel& model = *m_model;
    const int first = b * blocksize + 1;
    const int last = std::min(of_count(), first + blocksize - 1);
    block& out = m_blocks[static_cast<size_t>(b)];
    out.text.clear();
    out.start.clear();
    out.start.reserve(static_cast<size_t>(last - first) + 2);
    std::u16string units;
    // The labels lie in the table's row order, not the items': each is a cache miss unless it is
    // asked for a few items ahead.
    constexpr int ahead = 8;
    for (int item = first; item <= last; ++item) {
        if (item + ahead <= last)
            __builtin_prefetch(model.of_label(item + ahead).utf16());
        const QStringView s = unmarked(model.of_label(item));
        lengths[static_cast<size_t>(item)] = saturate(s.size());
        entry& e = m_entries[static_cast<size_t>(item)];
        e.mask = fuzzymatcher::of_labelmask(s);
        const qsizetype n = std::min<qsizetype>(s.size(), fuzzymatcher::maxlabel);
        const char16_t* p = s.utf16();
        const bool ascii = std::all_of(p, p + n, [](char16_t c) { return c < 0x80; });
        if (ascii) {
            out.start.push_back(static_cast<std::uint32_t>(out.text.size()));
            out.text.insert(out.text.end(), p, p + n);
            e.first = n > 0 ? fuzzymatcher::of_fold(p[0]) : char16_t(0);
            continue;
        }
        // Accents come off in the canonical form; what is still not ASCII is read from the model.
        const bool plain = fuzzymatcher::of_canonical(s, units);
        e.first = units.empty() ? char16_t(0) : fuzzymatcher::of_fold(units[0]);
        if (plain) {
            out.start.push_back(static_cast<std::uint32_t>(out.text.size()));
            out.text.insert(out.text.end(), units.begin(), units.end());
        } else {
            out.start.push_back(static_cast<std::uint32_t>(out.text.size()) | wide);
        }
    }
    out.start.push_back(static_cast<std::uint32_t>(out.text.size()));
    out.text.shrink_to_fit();
}

void quickopenindex::of_build()
{
    drop();
    m_built = true;
    const int n = of_count();
    if (n <= 0)
        return;
    const auto total = static_cast<size_t>(n) + 1;
    const treemodel& model = *m_model; // read once: a guarded pointer costs a check per use
    m_entries.assign(total, entry{});
    std::vector<std::uint16_t> lengths(total, 0);
    const int blocks = (n + blocksize - 1) / blocksize;
    m_blocks.resize(static_cast<size_t>(blocks));
    runparts(blocks, [this, &lengths](int b) { buildblock(b, lengths); });
    // A parent is always an earlier item, so one pass in item order sees every parent first.
    for (int item = 1; item <= n; ++item) {
        const int p = model.of_parent(item);
        if (p > 0) {
            const entry& pe = m_entries[static_cast<size_t>(p)];
            const qsizetype above = model.of_parent(p) > 0 ? pe.pathlen + separator.size() : 0;
            m_entries[static_cast<size_t>(item)].pathlen = saturate(above + lengths[static_cast<size_t>(p)]);
        }
    }
    m_rank.assign(total, 0);
    int rank = 0;
    bool ordered = true;
    walktree(model, [&](int item) {
        ordered = ordered && item == rank + 1;
        m_rank[static_cast<size_t>(item)] = rank++;
        return true;
    });
    // The explorer numbers its items in tree order: then an item's rank is its number, kept nowhere.
    if (ordered)
        std::vector<int>().swap(m_rank);
}

void quickopenindex::labelchanged(int item)
{
    if (item < 1 || item >= static_cast<int>(m_entries.size()))
        return;
    // A different label may match other queries: the next keystroke searches everything again.
    m_matcher = fuzzymatcher();
    forgetmatches();
    std::vector<std::uint16_t> lengths(m_entries.size(), 0);
    buildblock((item - 1) >> blockbits, lengths);
    // The descendants' path lengths follow a change of this label's length.
    if (m_model->of_childcount(item) == 0 ||
        m_entries[static_cast<size_t>(m_model->of_child(item, 0))].pathlen == throughlen(item))
        return;
    std::vector<int> stack{item};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        const auto len = static_cast<std::uint16_t>(throughlen(node));
        for (int r = 0; r < m_model->of_childcount(node); ++r) {
            const int child = m_model->of_child(node, r);
            m_entries[static_cast<size_t>(child)].pathlen = len;
            stack.push_back(child);
        }
    }
}

// Runs on the parts' threads at once: every thread that works out an item's count writes the same
// value, so relaxed atomic reads and writes are all the ordering it needs.
int quickopenindex::consumedthrough(int item)
{
    const int m = m_matcher.of_length();
    const auto known = [&](int x) -> int {
        const std::uint16_t v = consumedat(x).load(std::memory_order_relaxed);
        return v == fullnow ? m : (v == full ? -1 : v);
    };
    if (const int k = known(item); k >= 0)
        return k;
    std::array<int, 64> chain; // deeper trees than this are walked again from the deepest known
    size_t depth = 0;
    int x = item;
    while (known(x) < 0 && depth < chain.size()) {
        chain[depth++] = x;
        x = m_model->of_parent(x);
    }
    int c = known(x);
    if (c < 0) // a chain longer than the array: what lies above it first
        c = consumedthrough(x);
    while (depth > 0) {
        const int at = chain[--depth];
        const entry& e = m_entries[static_cast<size_t>(at)];
        if (c < m && (e.mask & m_matcher.of_bit(c)) != 0) {
            const std::uint8_t* p = nullptr;
            qsizetype len = 0;
            c = text(at, p, len) ? m_matcher.of_consumeascii(p, len, c) : m_matcher.of_consume(label(at), c);
        }
        consumedat(at).store(c >= m ? fullnow : static_cast<std::uint16_t>(c), std::memory_order_relaxed);
    }
    return c;
}

const quickopenindex::level* quickopenindex::baselevel(const std::u16string& query) const
{
    for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it) {
        if (it->query.size() <= query.size() && query.compare(0, it->query.size(), it->query) == 0)
            return &*it;
    }
    return nullptr;
}

void quickopenindex::keeplevel(level&& next)
{
    // What follows the base is not a beginning of the new query.
    while (!m_levels.empty() && !(m_levels.back().query.size() < next.query.size() &&
                                  next.query.compare(0, m_levels.back().query.size(), m_levels.back().query) == 0))
        m_levels.pop_back();
    m_levels.push_back(std::move(next));
    // Bounded: four bytes per node over all the kept queries (32 of them); the newest stays.
    size_t held = 0;
    for (const level& l : m_levels)
        held += l.labels.size();
    const size_t most = m_entries.size() / 2; // words
    while (held > most && m_levels.size() > 1) {
        held -= m_levels.front().labels.size();
        m_levels.erase(m_levels.begin());
    }
}

// One search: the best `limit` matches, the worst of them in front of a heap. The label matches
// are found first, in parts on a few threads (typing on reads only the base query's matches; the
// ones that lost may still match by their path); then, while they leave room in the list, the
// matches by path, on this thread.
// Hidden, and its per-item steps inline: the loops below compile as if they were one function.
class Q_DECL_HIDDEN quickopenindex::searchpass {
public:
    searchpass(quickopenindex& index, int limit, const level* base)
        : m_index(index), m_matcher(index.m_matcher), m_limit(limit), m_count(index.of_count()),
          m_length(m_matcher.of_length()), m_qmask(m_matcher.of_mask()),
          m_oneletter(m_length == 1 && m_matcher.of_exact(0)), m_total(static_cast<size_t>(m_count) + 1), m_base(base),
          m_model(*index.m_model)
    {
        m_heap.reserve(static_cast<size_t>(limit) + 1);
    }

    void findlabelmatches();
    void findpathmatches();
    // The kept matches, best first.
    std::vector<quickopenmatch> ranked();
    std::vector<std::uint64_t>& labels() { return m_labels; }
    [[nodiscard]] qsizetype labelcount() const { return m_labelcount; }

private:
    // What one part of the label scan found.
    // A cache line each: the parts' threads write their own, side by side.
    struct alignas(64) part {
        std::vector<quickopenmatch> heap;
        qsizetype count = 0;
    };
    // The label matches among the candidates of words [from, to) of the bit set.
    void labelpart(part& out, size_t from, size_t to);
    [[nodiscard]] std::uint64_t candidates(size_t word) const;
    // Every item of a word of the bit set (not the root, none past the last item).
    [[nodiscard]] std::uint64_t allitems(size_t word) const;
    [[nodiscard]] bool inlabel(int item, part& out);
    [[nodiscard]] bool islabelmatch(int item) const
    {
        return ((m_labels[static_cast<size_t>(item) >> 6] >> (item & 63)) & 1u) != 0;
    }
    void mergeheap(const std::vector<quickopenmatch>& heap);

    void keepearlierpaths();
    void narrowpaths();
    void scanpaths();
    // The path matches among `candidatesof(word)`'s items, about `work` of them.
    template <class F>
    void findpaths(size_t work, const F& candidatesof);
    [[nodiscard]] int consumeonpath(int item, int c) const;
    // Word `w` of the items that may match by path: the base query's path matches and the label
    // matches it lost.
    [[nodiscard]] std::uint64_t pathcandidates(size_t w) const;
    [[nodiscard]] bool demotes() const;

    // Ranks a match into `heap` unless its best possible score cannot beat the worst kept one, in
    // this heap or in any part's full heap.
    void rank(std::vector<quickopenmatch>& heap, int item, bool inlabel, int from);
    [[nodiscard]] bool cannotenter(std::uint64_t floor, const entry& e, int item, bool inlabel, int from) const;
    // Raises the floor to the worst of a full heap: what cannot beat it is not among the best.
    void raisefloor(const std::vector<quickopenmatch>& heap);
    [[nodiscard]] int score(int item, int from) const;

    quickopenindex& m_index;
    const fuzzymatcher& m_matcher;
    const int m_limit;
    const int m_count;  // items
    const int m_length; // query characters
    const std::uint32_t m_qmask;
    const bool m_oneletter; // a single letter, which the label masks answer exactly
    const size_t m_total;   // items and the root
    const level* m_base;    // the query this one extends, whose label matches are read
    const treemodel& m_model;
    std::vector<quickopenmatch> m_heap;
    std::vector<std::uint64_t> m_labels; // the label matches, a bit per item
    qsizetype m_labelcount = 0;
    // The order key (see orderkey) of the worst match in the best full heap any part has: shared
    // by the parts, so that each stops scoring what another has already beaten. On a cache line of
    // its own: the members above are read by every part for every item.
    alignas(64) std::atomic<std::uint64_t> m_floor{0};
    char m_pad[64 - sizeof(std::atomic<std::uint64_t>)] = {};
};

inline int quickopenindex::searchpass::score(int item, int from) const
{
    const std::uint8_t* at = nullptr;
    qsizetype len = 0;
    if (m_index.text(item, at, len))
        return m_matcher.of_scoreascii(at, len, from);
    return m_matcher.of_score(m_index.unmarked(m_model.of_label(item)), from);
}

// Whether the whole query is in the item's label; ranks it when it is.
inline bool quickopenindex::searchpass::inlabel(int item, part& out)
{
    if ((m_index.m_entries[static_cast<size_t>(item)].mask & m_qmask) != m_qmask)
        return false;
    if (!m_oneletter) {
        const std::uint8_t* at = nullptr;
        qsizetype len = 0;
        const int taken = m_index.text(item, at, len)
                              ? m_matcher.of_consumeascii(at, len, 0)
                              : m_matcher.of_consume(m_index.unmarked(m_model.of_label(item)), 0);
        if (taken < m_length)
            return false;
    }
    rank(out.heap, item, true, 0);
    return true;
}

// The items a word of the bit set stands for that may match: the base's matches, or every item.
inline std::uint64_t quickopenindex::searchpass::candidates(size_t word) const
{
    return m_base ? m_base->labels[word] : allitems(word);
}

inline std::uint64_t quickopenindex::searchpass::allitems(size_t word) const
{
    std::uint64_t bits = ~std::uint64_t(0);
    if (word == 0)
        bits &= ~std::uint64_t(1);           // the root
    const size_t past = m_total - word * 64; // items from this word's first bit on, root included
    if (past < 64)
        bits &= (std::uint64_t(1) << past) - 1;
    return bits;
}

void quickopenindex::searchpass::labelpart(part& out, size_t from, size_t to)
{
    qsizetype count = 0;
    for (size_t w = from; w < to; ++w) {
        std::uint64_t left = candidates(w);
        std::uint64_t found = 0;
        while (left != 0) {
            const int bit = std::countr_zero(left);
            left &= left - 1;
            if (inlabel(static_cast<int>(w * 64) + bit, out))
                found |= std::uint64_t(1) << bit;
        }
        m_labels[w] = found; // each part writes its own words
        count += std::popcount(found);
    }
    out.count = count;
}

void quickopenindex::searchpass::findlabelmatches()
{
    const size_t words = (m_total + 63) / 64;
    m_labels.assign(words, 0);
    const size_t work = m_base ? static_cast<size_t>(m_base->labelcount) : static_cast<size_t>(m_count);
    const int count = static_cast<int>(std::clamp<size_t>(work / partitems, 1, maxparts));
    std::vector<part> found(static_cast<size_t>(count));
    const auto bound = [&](int k) { return words * static_cast<size_t>(k) / static_cast<size_t>(count); };
    m_index.runparts(count, [&](int k) {
        part& out = found[static_cast<size_t>(k)];
        out.heap.reserve(static_cast<size_t>(m_limit) + 1);
        labelpart(out, bound(k), bound(k + 1));
    });
    for (const part& p : found) {
        m_labelcount += p.count;
        mergeheap(p.heap);
    }
}

void quickopenindex::searchpass::mergeheap(const std::vector<quickopenmatch>& heap)
{
    for (const quickopenmatch& x : heap)
        (void)keepbest(m_heap, x, m_limit);
}

void quickopenindex::searchpass::findpathmatches()
{
    const bool narrow = m_base && m_index.m_pathquery == m_base->query;
    // Path matches rank after every label match: while the label matches fill the list, they are
    // not looked for.
    if (m_labelcount >= m_limit) {
        keepearlierpaths();
        return;
    }
    if (narrow && m_index.m_consumedvalid && m_index.m_pathknown)
        narrowpaths();
    else
        scanpaths();
    m_index.m_pathknown = true;
    m_index.m_pathexact = true;
    m_index.m_pathquery = m_matcher.of_query();
}

bool quickopenindex::searchpass::demotes() const
{
    return m_base && m_index.m_pathknown && m_index.m_pathquery == m_base->query;
}

inline std::uint64_t quickopenindex::searchpass::pathcandidates(size_t w) const
{
    const std::vector<std::uint64_t>& paths = m_index.m_pathmatches;
    return (w < paths.size() ? paths[w] : 0) | (m_base->labels[w] & ~m_labels[w]);
}

// The paths were not searched: what is kept for typing on is the base's, larger set.
void quickopenindex::searchpass::keepearlierpaths()
{
    if (demotes()) {
        std::vector<std::uint64_t> merged(m_labels.size());
        qsizetype count = 0;
        for (size_t w = 0; w < merged.size(); ++w) {
            merged[w] = pathcandidates(w);
            count += std::popcount(merged[w]);
        }
        m_index.m_pathmatches.swap(merged);
        m_index.m_pathcount = count;
        m_index.m_pathquery = m_matcher.of_query();
    } else {
        m_index.m_pathknown = false;
        m_index.m_pathquery.clear();
        std::vector<std::uint64_t>().swap(m_index.m_pathmatches);
        m_index.m_pathcount = 0;
    }
    m_index.m_pathexact = false;
}

// Only the candidates: the base query's path matches and the label matches it lost.
void quickopenindex::searchpass::narrowpaths()
{
    size_t work = static_cast<size_t>(m_index.m_pathcount);
    for (size_t w = 0; w < m_labels.size(); ++w)
        work += static_cast<size_t>(std::popcount(m_base->labels[w] & ~m_labels[w]));
    findpaths(work, [this](size_t w) { return pathcandidates(w); });
}

// Every item. Nothing of an earlier query's counts is kept: each is worked out anew.
void quickopenindex::searchpass::scanpaths()
{
    std::vector<std::uint16_t>& consumed = m_index.m_consumed;
    consumed.assign(m_total, full);
    consumed[0] = 0; // the root's path is empty
    findpaths(static_cast<size_t>(m_count), [this](size_t w) { return allitems(w); });
    m_index.m_consumedvalid = true;
}

// The path matches among the candidates, in parts by words of the bit set, each in item order. A
// parent is read from m_consumed, or, when it is not known yet (it lies in another part, or was no
// candidate), worked out on demand with its ancestors.
template <class F>
void quickopenindex::searchpass::findpaths(size_t work, const F& candidatesof)
{
    const size_t words = m_labels.size();
    std::vector<std::uint64_t> paths(words, 0);
    const int count = static_cast<int>(std::clamp<size_t>(work / partitems, 1, maxparts));
    std::vector<part> found(static_cast<size_t>(count));
    m_index.runparts(count, [&](int k) {
        part& out = found[static_cast<size_t>(k)];
        qsizetype matches = 0;
        const size_t to = words * static_cast<size_t>(k + 1) / static_cast<size_t>(count);
        for (size_t w = words * static_cast<size_t>(k) / static_cast<size_t>(count); w < to; ++w) {
            std::uint64_t left = candidatesof(w);
            std::uint64_t matched = 0;
            while (left != 0) {
                const int bit = std::countr_zero(left);
                left &= left - 1;
                const int item = static_cast<int>(w * 64) + bit;
                const int cparent = m_index.consumedthrough(m_model.of_parent(item));
                const int c = consumeonpath(item, cparent);
                m_index.consumedat(item).store(c < m_length ? static_cast<std::uint16_t>(c) : fullnow,
                                               std::memory_order_relaxed);
                if (c >= m_length && !islabelmatch(item)) {
                    matched |= std::uint64_t(1) << bit;
                    ++matches;
                    rank(out.heap, item, false, cparent);
                }
            }
            paths[w] = matched; // each part writes its own words
        }
        out.count = matches;
    });
    m_index.m_pathcount = 0;
    for (const part& p : found) {
        m_index.m_pathcount += p.count;
        mergeheap(p.heap);
    }
    m_index.m_pathmatches.swap(paths);
    // What took all of this query is, for the next, what took all of an earlier one.
    std::vector<std::uint16_t>& consumed = m_index.m_consumed;
    std::replace(consumed.begin(), consumed.end(), fullnow, full);
}

// The query characters taken down to and including the item, `c` taken above it.
inline int quickopenindex::searchpass::consumeonpath(int item, int c) const
{
    const entry& e = m_index.m_entries[static_cast<size_t>(item)];
    if (c >= m_length)
        return m_length;
    if ((e.mask & m_matcher.of_bit(c)) == 0)
        return c;
    if (c == m_length - 1 && m_matcher.of_exact(c))
        return m_length;
    const std::uint8_t* at = nullptr;
    qsizetype len = 0;
    if (m_index.text(item, at, len))
        return m_matcher.of_consumeascii(at, len, c);
    return m_matcher.of_consume(m_index.label(item), c);
}

// Whether a match cannot beat the floor, however well its label scores. The bound from the first
// character alone is tried before the closer one, which reads the label.
inline bool quickopenindex::searchpass::cannotenter(std::uint64_t floor, const entry& e, int item, bool inlabel,
                                                    int from) const
{
    const int rank = m_index.rankof(item);
    const int rough = m_matcher.of_bound(e.first, from);
    if (orderkey(inlabel, rough, e.pathlen, rank) < floor)
        return true;
    const std::uint8_t* at = nullptr;
    qsizetype len = 0;
    if (!m_index.text(item, at, len))
        return false;
    return orderkey(inlabel, m_matcher.of_boundascii(at, len, from), e.pathlen, rank) < floor;
}

inline void quickopenindex::searchpass::raisefloor(const std::vector<quickopenmatch>& heap)
{
    if (static_cast<int>(heap.size()) < m_limit || heap.empty())
        return;
    const std::uint64_t worst = orderkey(heap.front());
    std::uint64_t seen = m_floor.load(std::memory_order_relaxed);
    while (seen < worst && !m_floor.compare_exchange_weak(seen, worst, std::memory_order_relaxed)) {
    }
}

inline void quickopenindex::searchpass::rank(std::vector<quickopenmatch>& heap, int item, bool inlabel, int from)
{
    if (m_limit == 0)
        return;
    const entry& e = m_index.m_entries[static_cast<size_t>(item)];
    const bool full = static_cast<int>(heap.size()) >= m_limit;
    std::uint64_t floor = m_floor.load(std::memory_order_relaxed);
    if (full)
        floor = std::max(floor, orderkey(heap.front()));
    if (floor != 0 && cannotenter(floor, e, item, inlabel, from))
        return;
    quickopenmatch x;
    x.item = item;
    x.inlabel = inlabel;
    x.score = from >= m_length ? 0 : std::max(score(item, from), 0);
    x.pathlen = e.pathlen;
    x.rank = m_index.rankof(item);
    x.pathconsumed = inlabel ? 0 : from;
    if (keepbest(heap, x, m_limit))
        raisefloor(heap);
}

std::vector<quickopenmatch> quickopenindex::searchpass::ranked()
{
    std::sort(m_heap.begin(), m_heap.end(), better);
    return std::move(m_heap);
}

std::vector<quickopenmatch> quickopenindex::of_search(QStringView query, int limit)
{
    if (!m_built)
        of_build();
    limit = std::max(limit, 0);
    m_matcher = fuzzymatcher(query);
    const std::u16string& q = m_matcher.of_query();
    if (q.empty() || of_count() <= 0) {
        m_lastnarrowed = false;
        forgetmatches();
        return {};
    }
    const level* base = baselevel(q);
    m_lastnarrowed = base != nullptr;
    // Asked before (a Backspace, or the same text again): its answer is kept.
    if (base && base->query == q && base->limit == limit) {
        m_count = base->count;
        m_pathexact = base->pathcounted;
        return base->result;
    }
    if (base && base->query == q)
        base = nullptr; // another limit: this query's matches from the start
    if (!base || m_pathquery.size() > q.size() || q.compare(0, m_pathquery.size(), m_pathquery) != 0) {
        // The path counts belong to a query this one does not extend.
        m_consumedvalid = false;
        m_pathknown = false;
        m_pathquery.clear();
        std::vector<std::uint64_t>().swap(m_pathmatches);
        m_pathcount = 0;
    }
    searchpass pass(*this, limit, base);
    pass.findlabelmatches();
    pass.findpathmatches();
    level kept;
    kept.query = q;
    kept.labels = std::move(pass.labels());
    kept.labelcount = pass.labelcount();
    kept.result = pass.ranked();
    kept.limit = limit;
    kept.count = kept.labelcount + (m_pathexact ? m_pathcount : 0);
    kept.pathcounted = m_pathexact;
    m_count = kept.count;
    std::vector<quickopenmatch> result = kept.result;
    keeplevel(std::move(kept));
    return result;
}

std::vector<int> quickopenindex::of_treeorder(int limit) const
{
    std::vector<int> out;
    if (!m_model || limit <= 0)
        return out;
    walktree(*m_model, [&](int item) {
        out.push_back(item);
        return static_cast<int>(out.size()) < limit;
    });
    return out;
}

QStringList quickopenindex::of_pathparts(int item) const
{
    QStringList parts;
    if (!m_model || item < 1 || item > m_model->of_count())
        return parts;
    for (int p = m_model->of_parent(item); p > 0; p = m_model->of_parent(p))
        parts.prepend(label(p).toString());
    return parts;
}

QString quickopenindex::of_path(int item) const
{
    return of_pathparts(item).join(separator);
}

std::vector<int> quickopenindex::of_highlight(const quickopenmatch& match, const fuzzymatcher& matcher) const
{
    std::vector<int> positions;
    if (m_model && match.item >= 1 && match.item <= m_model->of_count())
        (void)matcher.of_score(label(match.item), match.inlabel ? 0 : match.pathconsumed, &positions);
    return positions;
}

qsizetype quickopenindex::of_memory() const
{
    size_t bytes = m_entries.capacity() * sizeof(entry) + m_rank.capacity() * sizeof(int) +
                   m_consumed.capacity() * sizeof(std::uint16_t) + m_pathmatches.capacity() * sizeof(std::uint64_t) +
                   m_blocks.capacity() * sizeof(block);
    for (const block& b : m_blocks)
        bytes += b.text.capacity() + b.start.capacity() * sizeof(std::uint32_t);
    for (const level& l : m_levels)
        bytes += l.labels.capacity() * sizeof(std::uint64_t) + l.result.capacity() * sizeof(quickopenmatch);
    return static_cast<qsizetype>(bytes);
}

} // namespace zemexp

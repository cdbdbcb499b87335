#include "quickopenindex_p.h"

#include <zemexp/framework/treemodel_p.h>

#include <QStringList>

#include <algorithm>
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
constexpr size_t prefetchahead = 32;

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
    std::vector<std::uint16_t>().swap(m_consumed);
    std::vector<int>().swap(m_labelmatches);
    std::vector<int>().swap(m_pathmatches);
    std::u16string().swap(m_text);
    std::vector<std::uint32_t>().swap(m_textends);
    m_textvalid = false;
    m_pathknown = false;
    m_pathexact = true;
    m_consumedvalid = false;
    m_matcher = fuzzymatcher();
    m_lastnarrowed = false;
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
    std::vector<std::uint16_t> through(total, 0); // path length down to and including the item
    // A parent is always an earlier item, so one pass in item order sees every parent first.
    for (int item = 1; item <= n; ++item) {
        if (item + static_cast<int>(prefetchahead) <= n)
            __builtin_prefetch(model.of_label(item + static_cast<int>(prefetchahead)).constData());
        const QStringView s = unmarked(model.of_label(item));
        entry& e = m_entries[static_cast<size_t>(item)];
        e.setlabel(s);
        const int p = model.of_parent(item);
        if (p > 0) {
            e.pathlen = through[static_cast<size_t>(p)];
            through[static_cast<size_t>(item)] = saturate(e.pathlen + separator.size() + s.size());
        } else {
            through[static_cast<size_t>(item)] = saturate(s.size());
        }
    }
    m_rank.assign(total, 0);
    int rank = 0;
    walktree(model, [&](int item) {
        m_rank[static_cast<size_t>(item)] = rank++;
        return true;
    });
}

void quickopenindex::labelchanged(int item)
{
    if (item < 1 || item >= static_cast<int>(m_entries.size()))
        return;
    // A different label may match other queries: the next keystroke searches everything again.
    m_matcher = fuzzymatcher();
    m_textvalid = false;
    const QStringView s = label(item);
    entry& e = m_entries[static_cast<size_t>(item)];
    e.setlabel(s);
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

void quickopenindex::prefetchlabel(const std::vector<int>& items, size_t i) const
{
    // Two steps: the label's record in the model (far ahead), then its text (nearer), so that
    // neither load waits for the other.
    if (i + 2 * prefetchahead < items.size()) {
        const int item = std::abs(items[i + 2 * prefetchahead]);
        __builtin_prefetch(m_model->of_labelrecord(item));
        __builtin_prefetch(&m_entries[static_cast<size_t>(item)]);
    }
    if (i + prefetchahead < items.size())
        __builtin_prefetch(m_model->of_label(std::abs(items[i + prefetchahead])).constData());
}

int quickopenindex::consumedthrough(int item)
{
    const int m = m_matcher.of_length();
    const auto known = [&](int x) -> int {
        const std::uint16_t v = m_consumed[static_cast<size_t>(x)];
        return v == fullnow ? m : (v == full ? -1 : v);
    };
    if (const int k = known(item); k >= 0)
        return k;
    std::vector<int> chain;
    int x = item;
    while (known(x) < 0) {
        chain.push_back(x);
        x = m_model->of_parent(x);
    }
    int c = known(x);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const entry& e = m_entries[static_cast<size_t>(*it)];
        if (c < m && (e.mask & m_matcher.of_bit(c)) != 0)
            c = m_matcher.of_consume(label(*it), c);
        m_consumed[static_cast<size_t>(*it)] = c >= m ? fullnow : static_cast<std::uint16_t>(c);
    }
    return c;
}

// One search: the best `limit` matches, the worst of them in front of a heap. The label matches
// are found first (typing on keeps only the previous ones that still match; those that do not may
// still match by their path); then, while they leave room in the list, the matches by path.
// Hidden, and its per-item steps inline: the loops below compile as if they were one function.
class Q_DECL_HIDDEN quickopenindex::searchpass {
public:
    searchpass(quickopenindex& index, int limit, bool narrow)
        : m_index(index), m_matcher(index.m_matcher), m_limit(limit), m_count(index.of_count()),
          m_length(m_matcher.of_length()), m_qmask(m_matcher.of_mask()),
          m_oneletter(m_length == 1 && m_matcher.of_exact(0)), m_total(static_cast<size_t>(m_count) + 1),
          m_narrow(narrow), m_keeping(!m_oneletter),
          m_inplace(narrow && index.m_textvalid && index.m_textends.size() == index.m_labelmatches.size())
    {
        m_heap.reserve(static_cast<size_t>(limit) + 1);
    }

    void findlabelmatches();
    void findpathmatches();
    // The kept matches, best first.
    std::vector<quickopenmatch> ranked();

private:
    void narrowinplace();
    void narrowlabels();
    void scanlabels();
    bool inlabel(int item);
    void labelmatched(int item);
    void keeptext(QStringView label);
    void storetext();

    void keepearlierpaths();
    void narrowpaths();
    void scanpaths();
    [[nodiscard]] int consumeonpath(int item, int c) const;
    [[nodiscard]] std::vector<int> pathcandidates() const;

    void rank(int item, bool inlabel, int from, QStringView text);
    [[nodiscard]] bool cannotenter(const entry& e, int item, bool inlabel, int from) const;

    quickopenindex& m_index;
    const fuzzymatcher& m_matcher;
    const int m_limit;
    const int m_count;  // items
    const int m_length; // query characters
    const std::uint32_t m_qmask;
    const bool m_oneletter; // a single letter, which the label masks answer exactly
    const size_t m_total;   // items and the root
    const bool m_narrow;    // the query extends the last one
    std::vector<quickopenmatch> m_heap;
    std::vector<int> m_demoted; // earlier label matches that lost it, ascending: path candidates
    // While `m_keeping`: the folded labels of the new label matches, one after the other, and where
    // each ends, so the next key reads them in order instead of all over memory.
    bool m_keeping;
    std::u16string m_text;
    std::vector<std::uint32_t> m_ends;
    const bool m_inplace; // narrowing the folded labels the last search kept
};

void quickopenindex::searchpass::findlabelmatches()
{
    if (m_inplace)
        narrowinplace();
    else if (m_narrow)
        narrowlabels();
    else
        scanlabels();
    storetext();
}

void quickopenindex::searchpass::narrowinplace()
{
    std::vector<int>& matches = m_index.m_labelmatches;
    std::u16string& text = m_index.m_text;
    std::vector<std::uint32_t>& ends = m_index.m_textends;
    size_t kept = 0;
    std::uint32_t start = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        const int item = matches[i];
        const std::uint32_t end = ends[i];
        const std::u16string_view folded(text.data() + start, end - start);
        start = end;
        if ((m_index.m_entries[static_cast<size_t>(item)].mask & m_qmask) == m_qmask &&
            m_matcher.of_consumefolded(folded) == m_length) {
            rank(item, true, 0, {});
            // In place: what is kept never lies after what is read.
            matches[kept] = item;
            const std::uint32_t from = kept == 0 ? 0 : ends[kept - 1];
            std::copy(folded.begin(), folded.end(), text.begin() + from);
            ends[kept] = from + static_cast<std::uint32_t>(folded.size());
            ++kept;
        } else if (m_index.m_pathknown) {
            m_demoted.push_back(item);
        }
    }
    matches.resize(kept);
    ends.resize(kept);
    text.resize(kept == 0 ? 0 : ends[kept - 1]);
    m_keeping = false; // kept in place above
}

void quickopenindex::searchpass::narrowlabels()
{
    std::vector<int>& matches = m_index.m_labelmatches;
    size_t kept = 0;
    const size_t count = matches.size();
    for (size_t i = 0; i < count; ++i) {
        // The labels lie anywhere in memory: ask for the ones a few matches ahead early.
        m_index.prefetchlabel(matches, i);
        const int item = matches[i];
        if (inlabel(item)) {
            labelmatched(item);
            matches[kept++] = item;
        } else if (m_index.m_pathknown) {
            m_demoted.push_back(item);
        }
    }
    matches.resize(kept);
}

void quickopenindex::searchpass::scanlabels()
{
    std::vector<int>& matches = m_index.m_labelmatches;
    matches.clear();
    for (int item = 1; item <= m_count; ++item) {
        if (!m_oneletter && item + static_cast<int>(prefetchahead) <= m_count) // one letter needs no text
            __builtin_prefetch(m_index.m_model->of_label(item + static_cast<int>(prefetchahead)).constData());
        if (inlabel(item)) {
            labelmatched(item);
            matches.push_back(item);
        }
    }
    m_index.m_consumedvalid = false; // the path counts belonged to another query
}

// Whether the whole query is in the item's label; ranks it when that took reading the label.
inline bool quickopenindex::searchpass::inlabel(int item)
{
    if ((m_index.m_entries[static_cast<size_t>(item)].mask & m_qmask) != m_qmask)
        return false;
    if (m_oneletter)
        return true; // the mask is exact for letters
    const QStringView text = m_index.label(item);
    if (m_matcher.of_consume(text, 0) < m_length)
        return false;
    rank(item, true, 0, text);
    return true;
}

// After inlabel() said yes: a single letter is ranked now, a longer query's label kept for typing on.
inline void quickopenindex::searchpass::labelmatched(int item)
{
    if (m_oneletter)
        rank(item, true, 0, {});
    else
        keeptext(m_index.label(item));
}

void quickopenindex::searchpass::keeptext(QStringView label)
{
    if (!m_keeping)
        return;
    const qsizetype len = std::min<qsizetype>(label.size(), fuzzymatcher::maxlabel);
    // Bounded: at most two characters per node and one match in four nodes.
    if (m_text.size() + static_cast<size_t>(len) > 2 * m_total || m_ends.size() + 1 > m_total / 4) {
        m_keeping = false;
        return;
    }
    for (qsizetype k = 0; k < len; ++k)
        m_text.push_back(fuzzymatcher::of_fold(label[k].unicode()));
    m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

void quickopenindex::searchpass::storetext()
{
    if (m_keeping) {
        m_index.m_text.swap(m_text);
        m_index.m_textends.swap(m_ends);
        m_index.m_textvalid = true;
    } else if (!m_inplace) {
        std::u16string().swap(m_index.m_text);
        std::vector<std::uint32_t>().swap(m_index.m_textends);
        m_index.m_textvalid = false;
    }
}

void quickopenindex::searchpass::findpathmatches()
{
    // Path matches rank after every label match: while the label matches fill the list, they are
    // not looked for.
    if (static_cast<int>(m_index.m_labelmatches.size()) >= m_limit) {
        keepearlierpaths();
        return;
    }
    if (m_narrow && m_index.m_consumedvalid && m_index.m_pathknown)
        narrowpaths();
    else
        scanpaths();
    m_index.m_pathknown = true;
    m_index.m_pathexact = true;
}

// The paths were not searched: what is kept for typing on is the earlier, larger set.
void quickopenindex::searchpass::keepearlierpaths()
{
    if (m_narrow && m_index.m_pathknown && !m_demoted.empty()) {
        std::vector<int> merged = pathcandidates();
        m_index.m_pathmatches.swap(merged);
    } else if (!m_narrow) {
        m_index.m_pathknown = false;
        std::vector<int>().swap(m_index.m_pathmatches);
    }
    m_index.m_pathexact = false;
}

// The earlier query's path matches and the label matches it lost, ascending.
std::vector<int> quickopenindex::searchpass::pathcandidates() const
{
    const std::vector<int>& paths = m_index.m_pathmatches;
    std::vector<int> merged(paths.size() + m_demoted.size());
    std::merge(paths.begin(), paths.end(), m_demoted.begin(), m_demoted.end(), merged.begin());
    return merged;
}

// Only the candidates: their ancestors' counts are read from m_consumed, or worked out on demand.
void quickopenindex::searchpass::narrowpaths()
{
    const std::vector<int> candidates = pathcandidates();
    std::vector<int>& paths = m_index.m_pathmatches;
    std::vector<std::uint16_t>& consumed = m_index.m_consumed;
    const std::vector<int>& labels = m_index.m_labelmatches;
    paths.clear();
    for (size_t i = 0; i < candidates.size(); ++i) {
        m_index.prefetchlabel(candidates, i);
        const int item = candidates[i];
        const int cparent = m_index.consumedthrough(m_index.m_model->of_parent(item));
        const int c = consumeonpath(item, cparent);
        consumed[static_cast<size_t>(item)] = c < m_length ? static_cast<std::uint16_t>(c) : fullnow;
        if (c >= m_length && !std::binary_search(labels.begin(), labels.end(), item)) {
            paths.push_back(item);
            rank(item, false, cparent, {});
        }
    }
    // What took all of this query is, for the next, what took all of an earlier one.
    std::replace(consumed.begin(), consumed.end(), fullnow, full);
}

// Every item, parents before children: the query characters each path takes.
void quickopenindex::searchpass::scanpaths()
{
    std::vector<int>& paths = m_index.m_pathmatches;
    std::vector<std::uint16_t>& consumed = m_index.m_consumed;
    const std::vector<int>& labels = m_index.m_labelmatches;
    if (consumed.size() != m_total)
        consumed.assign(m_total, 0);
    consumed[0] = 0;
    paths.clear();
    size_t next = 0;
    for (int item = 1; item <= m_count; ++item) {
        const std::uint16_t p = consumed[static_cast<size_t>(m_index.m_model->of_parent(item))];
        const int cparent = p == full ? m_length : p;
        const int c = consumeonpath(item, cparent);
        consumed[static_cast<size_t>(item)] = c < m_length ? static_cast<std::uint16_t>(c) : full;
        while (next < labels.size() && labels[next] < item)
            ++next;
        const bool labelmatch = next < labels.size() && labels[next] == item;
        if (c >= m_length && !labelmatch) {
            paths.push_back(item);
            rank(item, false, cparent, {});
        }
    }
    m_index.m_consumedvalid = true;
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
    return m_matcher.of_consume(m_index.label(item), c);
}

// Whether a match cannot beat the worst one kept, however well its label scores: better() spelt
// out, reading the tree rank only on a tie. This runs for every match, and building a match to call
// better() measured about 3 % slower at 1M.
inline bool quickopenindex::searchpass::cannotenter(const entry& e, int item, bool inlabel, int from) const
{
    const quickopenmatch& w = m_heap.front();
    const int bound = m_matcher.of_bound(e.first, from);
    if (inlabel != w.inlabel)
        return !inlabel;
    if (bound != w.score)
        return bound < w.score;
    if (e.pathlen != w.pathlen)
        return e.pathlen > w.pathlen;
    return m_index.m_rank[static_cast<size_t>(item)] > w.rank;
}

// Ranks a match unless its best possible score cannot beat the worst kept one. `text` is its label
// when the caller has it at hand.
inline void quickopenindex::searchpass::rank(int item, bool inlabel, int from, QStringView text)
{
    if (m_limit == 0)
        return;
    const entry& e = m_index.m_entries[static_cast<size_t>(item)];
    if (static_cast<int>(m_heap.size()) >= m_limit && cannotenter(e, item, inlabel, from))
        return;
    const auto worse = [](const quickopenmatch& a, const quickopenmatch& b) { return better(a, b); };
    quickopenmatch x;
    x.item = item;
    x.inlabel = inlabel;
    x.score = from >= m_length ? 0 : std::max(m_matcher.of_score(text.isNull() ? m_index.label(item) : text, from), 0);
    x.pathlen = e.pathlen;
    x.rank = m_index.m_rank[static_cast<size_t>(item)];
    x.pathconsumed = inlabel ? 0 : from;
    if (static_cast<int>(m_heap.size()) < m_limit) {
        m_heap.push_back(x);
        std::push_heap(m_heap.begin(), m_heap.end(), worse);
    } else if (better(x, m_heap.front())) {
        std::pop_heap(m_heap.begin(), m_heap.end(), worse);
        m_heap.back() = x;
        std::push_heap(m_heap.begin(), m_heap.end(), worse);
    }
}

std::vector<quickopenmatch> quickopenindex::searchpass::ranked()
{
    std::sort(m_heap.begin(), m_heap.end(), better);
    return std::move(m_heap);
}

bool quickopenindex::setquery(QStringView query)
{
    fuzzymatcher next(query);
    const std::u16string& before = m_matcher.of_query();
    const bool narrow = !before.empty() && next.of_query().size() >= before.size() &&
                        next.of_query().compare(0, before.size(), before) == 0;
    m_matcher = std::move(next);
    m_lastnarrowed = narrow;
    return narrow;
}

void quickopenindex::forgetmatches()
{
    m_labelmatches.clear();
    m_pathmatches.clear();
    m_pathknown = false;
    m_pathexact = true;
    m_textvalid = false;
}

std::vector<quickopenmatch> quickopenindex::of_search(QStringView query, int limit)
{
    if (!m_built)
        of_build();
    const bool narrow = setquery(query);
    if (m_matcher.of_length() == 0 || of_count() <= 0) {
        forgetmatches();
        return {};
    }
    searchpass pass(*this, std::max(limit, 0), narrow);
    pass.findlabelmatches();
    pass.findpathmatches();
    return pass.ranked();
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

std::vector<int> quickopenindex::of_highlight(const quickopenmatch& match) const
{
    std::vector<int> positions;
    if (m_model && match.item >= 1 && match.item <= m_model->of_count())
        (void)m_matcher.of_score(label(match.item), match.inlabel ? 0 : match.pathconsumed, &positions);
    return positions;
}

qsizetype quickopenindex::of_memory() const
{
    const size_t bytes = m_entries.capacity() * sizeof(entry) + m_rank.capacity() * sizeof(int) +
                         m_consumed.capacity() * sizeof(std::uint16_t) +
                         (m_labelmatches.capacity() + m_pathmatches.capacity()) * sizeof(int) +
                         m_text.capacity() * sizeof(char16_t) + m_textends.capacity() * sizeof(std::uint32_t);
    return static_cast<qsizetype>(bytes);
}

} // namespace zemexp

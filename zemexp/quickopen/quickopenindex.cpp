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

std::vector<quickopenmatch> quickopenindex::of_search(QStringView query, int limit)
{
    if (!m_built)
        of_build();
    fuzzymatcher next(query);
    const std::u16string& before = m_matcher.of_query();
    const bool narrow = !before.empty() && next.of_query().size() >= before.size() &&
                        next.of_query().compare(0, before.size(), before) == 0;
    m_matcher = std::move(next);
    m_lastnarrowed = narrow;
    const int n = of_count();
    const int m = m_matcher.of_length();
    if (m == 0 || n <= 0) {
        m_labelmatches.clear();
        m_pathmatches.clear();
        m_pathknown = false;
        m_pathexact = true;
        m_textvalid = false;
        return {};
    }
    limit = std::max(limit, 0);
    const fuzzymatcher& mt = m_matcher;
    const std::uint32_t qmask = mt.of_mask();
    const bool oneletter = m == 1 && mt.of_exact(0);
    const auto total = static_cast<size_t>(n) + 1;

    std::vector<quickopenmatch> heap; // the worst of the best `limit` in front
    heap.reserve(static_cast<size_t>(limit) + 1);
    const auto worse = [](const quickopenmatch& a, const quickopenmatch& b) { return better(a, b); };
    // Ranks a match unless its best possible score cannot beat the worst kept one.
    const auto rank = [&](int item, bool inlabel, int from, QStringView text) {
        if (limit == 0)
            return;
        const entry& e = m_entries[static_cast<size_t>(item)];
        if (static_cast<int>(heap.size()) >= limit) {
            // better() spelt out, reading the tree rank only on a tie: this runs for every match, and
            // building a match to call better() measured about 3 % slower at 1M.
            const quickopenmatch& w = heap.front();
            const int bound = mt.of_bound(e.first, from);
            if (inlabel != w.inlabel) {
                if (!inlabel)
                    return;
            } else if (bound != w.score) {
                if (bound < w.score)
                    return;
            } else if (e.pathlen != w.pathlen) {
                if (e.pathlen > w.pathlen)
                    return;
            } else if (m_rank[static_cast<size_t>(item)] > w.rank) {
                return;
            }
        }
        quickopenmatch x;
        x.item = item;
        x.inlabel = inlabel;
        x.score = from >= m ? 0 : std::max(mt.of_score(text.isNull() ? label(item) : text, from), 0);
        x.pathlen = e.pathlen;
        x.rank = m_rank[static_cast<size_t>(item)];
        x.pathconsumed = inlabel ? 0 : from;
        if (static_cast<int>(heap.size()) < limit) {
            heap.push_back(x);
            std::push_heap(heap.begin(), heap.end(), worse);
        } else if (better(x, heap.front())) {
            std::pop_heap(heap.begin(), heap.end(), worse);
            heap.back() = x;
            std::push_heap(heap.begin(), heap.end(), worse);
        }
    };
    const auto inlabel = [&](int item) {
        if ((m_entries[static_cast<size_t>(item)].mask & qmask) != qmask)
            return false;
        if (oneletter)
            return true; // the mask is exact for letters
        const QStringView text = label(item);
        if (mt.of_consume(text, 0) < m)
            return false;
        rank(item, true, 0, text);
        return true;
    };

    // Label matches first. Typing on keeps only the previous ones that still match; those that
    // do not may still match by their path. Their folded labels are kept side by side while they
    // are few (see `keeptext`), so the next key reads them in order instead of all over memory.
    std::vector<int> demoted;
    std::u16string text;            // the folded labels of the new label matches, one after the other
    std::vector<std::uint32_t> ends; // where each ends in `text`
    bool keeping = !oneletter;
    const auto keeptext = [&](QStringView label) {
        if (!keeping)
            return;
        const qsizetype len = std::min<qsizetype>(label.size(), fuzzymatcher::maxlabel);
        // Bounded: at most two characters per node and one match in four nodes.
        if (text.size() + static_cast<size_t>(len) > 2 * total || ends.size() + 1 > total / 4) {
            keeping = false;
            return;
        }
        for (qsizetype k = 0; k < len; ++k)
            text.push_back(fuzzymatcher::of_fold(label[k].unicode()));
        ends.push_back(static_cast<std::uint32_t>(text.size()));
    };
    const bool inplace = narrow && m_textvalid && m_textends.size() == m_labelmatches.size();
    if (inplace) {
        size_t kept = 0;
        std::uint32_t start = 0;
        for (size_t i = 0; i < m_labelmatches.size(); ++i) {
            const int item = m_labelmatches[i];
            const std::uint32_t end = m_textends[i];
            const std::u16string_view folded(m_text.data() + start, end - start);
            start = end;
            if ((m_entries[static_cast<size_t>(item)].mask & qmask) == qmask && mt.of_consumefolded(folded) == m) {
                rank(item, true, 0, {});
                // In place: what is kept never lies after what is read.
                m_labelmatches[kept] = item;
                const std::uint32_t from = kept == 0 ? 0 : m_textends[kept - 1];
                std::copy(folded.begin(), folded.end(), m_text.begin() + from);
                m_textends[kept] = from + static_cast<std::uint32_t>(folded.size());
                ++kept;
            } else if (m_pathknown) {
                demoted.push_back(item);
            }
        }
        m_labelmatches.resize(kept);
        m_textends.resize(kept);
        m_text.resize(kept == 0 ? 0 : m_textends[kept - 1]);
        keeping = false; // kept in place above
    } else if (narrow) {
        size_t kept = 0;
        const size_t count = m_labelmatches.size();
        for (size_t i = 0; i < count; ++i) {
            // The labels lie anywhere in memory: ask for the ones a few matches ahead early.
            prefetchlabel(m_labelmatches, i);
            const int item = m_labelmatches[i];
            if (inlabel(item)) {
                if (oneletter)
                    rank(item, true, 0, {});
                else
                    keeptext(label(item));
                m_labelmatches[kept++] = item;
            } else if (m_pathknown) {
                demoted.push_back(item);
            }
        }
        m_labelmatches.resize(kept);
    } else {
        m_labelmatches.clear();
        for (int item = 1; item <= n; ++item) {
            if (!oneletter && item + static_cast<int>(prefetchahead) <= n) // one letter needs no text
                __builtin_prefetch(m_model->of_label(item + static_cast<int>(prefetchahead)).constData());
            if (inlabel(item)) {
                if (oneletter)
                    rank(item, true, 0, {});
                else
                    keeptext(label(item));
                m_labelmatches.push_back(item);
            }
        }
        m_consumedvalid = false; // the path counts below belonged to another query
    }
    if (keeping) {
        m_text.swap(text);
        m_textends.swap(ends);
        m_textvalid = true;
    } else if (!inplace) {
        std::u16string().swap(m_text);
        std::vector<std::uint32_t>().swap(m_textends);
        m_textvalid = false;
    }

    // Path matches rank after every label match: while the label matches fill the list, they are
    // not looked for, and what is kept for typing on is the earlier, larger set.
    if (static_cast<int>(m_labelmatches.size()) >= limit) {
        if (narrow && m_pathknown && !demoted.empty()) {
            std::vector<int> merged(m_pathmatches.size() + demoted.size());
            std::merge(m_pathmatches.begin(), m_pathmatches.end(), demoted.begin(), demoted.end(), merged.begin());
            m_pathmatches.swap(merged);
        } else if (!narrow) {
            m_pathknown = false;
            std::vector<int>().swap(m_pathmatches);
        }
        m_pathexact = false;
    } else {
        const auto step = [&](int item, int c) {
            const entry& e = m_entries[static_cast<size_t>(item)];
            if (c >= m)
                return m;
            if ((e.mask & mt.of_bit(c)) == 0)
                return c;
            if (c == m - 1 && mt.of_exact(c))
                return m;
            return mt.of_consume(label(item), c);
        };
        if (narrow && m_consumedvalid && m_pathknown) {
            std::vector<int> candidates(m_pathmatches.size() + demoted.size());
            std::merge(m_pathmatches.begin(), m_pathmatches.end(), demoted.begin(), demoted.end(), candidates.begin());
            m_pathmatches.clear();
            for (size_t i = 0; i < candidates.size(); ++i) {
                prefetchlabel(candidates, i);
                const int item = candidates[i];
                const int cparent = consumedthrough(m_model->of_parent(item));
                const int c = step(item, cparent);
                m_consumed[static_cast<size_t>(item)] = c < m ? static_cast<std::uint16_t>(c) : fullnow;
                if (c >= m && !std::binary_search(m_labelmatches.begin(), m_labelmatches.end(), item)) {
                    m_pathmatches.push_back(item);
                    rank(item, false, cparent, {});
                }
            }
            // What took all of this query is, for the next, what took all of an earlier one.
            std::replace(m_consumed.begin(), m_consumed.end(), fullnow, full);
        } else {
            // Every item, parents before children: the query characters each path takes.
            if (m_consumed.size() != total)
                m_consumed.assign(total, 0);
            m_consumed[0] = 0;
            m_pathmatches.clear();
            size_t next = 0;
            for (int item = 1; item <= n; ++item) {
                const std::uint16_t p = m_consumed[static_cast<size_t>(m_model->of_parent(item))];
                const int cparent = p == full ? m : p;
                const int c = step(item, cparent);
                m_consumed[static_cast<size_t>(item)] = c < m ? static_cast<std::uint16_t>(c) : full;
                while (next < m_labelmatches.size() && m_labelmatches[next] < item)
                    ++next;
                const bool labelmatch = next < m_labelmatches.size() && m_labelmatches[next] == item;
                if (c >= m && !labelmatch) {
                    m_pathmatches.push_back(item);
                    rank(item, false, cparent, {});
                }
            }
            m_consumedvalid = true;
        }
        m_pathknown = true;
        m_pathexact = true;
    }
    std::sort(heap.begin(), heap.end(), better);
    return heap;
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

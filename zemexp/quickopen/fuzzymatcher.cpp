#include "fuzzymatcher_p.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemexp {

namespace {

constexpr int minusinf = INT_MIN / 4; // far below any score, and safe to subtract from
// Above this many cells (label characters times query characters) the score is taken from the
// first occurrence of each character instead of the best alignment, to bound the time per label.
constexpr qsizetype maxcells = 32768;

bool wordchar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    const QChar q(c);
    return q.isLetterOrNumber() || q.isMark() || q.isSurrogate();
}

qsizetype cappedsize(QStringView s)
{
    return std::min<qsizetype>(s.size(), fuzzymatcher::maxlabel);
}

// Per UTF-16 unit: its canonical form, and whether it is a combining mark.
struct canontable {
    std::vector<char16_t> base;
    std::vector<std::uint8_t> mark;
};

// The base letter of a character whose canonical decomposition is that letter and marks (or one
// other character), followed down; anything else stays itself.
char16_t stripped(char16_t c)
{
    if (QChar::isSurrogate(c) || QChar::decompositionTag(c) != QChar::Canonical)
        return c;
    const QString d = QChar::decomposition(c);
    if (d.isEmpty() || d[0].isSurrogate())
        return c;
    for (qsizetype k = 1; k < d.size(); ++k) {
        if (d[k].category() != QChar::Mark_NonSpacing)
            return c;
    }
    return d[0].unicode() == c ? c : stripped(d[0].unicode());
}

const canontable& canonical()
{
    static const canontable table = [] {
        canontable t;
        t.base.resize(0x10000);
        t.mark.resize(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const auto u = static_cast<char16_t>(c);
            t.base[c] = c < 0x80 ? u : stripped(u);
            t.mark[c] = !QChar::isSurrogate(c) && QChar::category(c) == QChar::Mark_NonSpacing ? 1 : 0;
        }
        return t;
    }();
    return table;
}

// Label unit `i`'s canonical form into `c`; false when the canonical form leaves it out.
inline bool canonicalunit(const char16_t* p, qsizetype i, char16_t& c)
{
    c = p[i];
    if (c < 0x80)
        return true;
    const canontable& t = canonical();
    if (i > 0 && t.mark[c] != 0)
        return false;
    c = t.base[c];
    return true;
}

inline char16_t widen(char16_t c)
{
    return c;
}
inline char16_t widen(std::uint8_t c)
{
    return c;
}

// of_startsword on canonical units, ASCII without a character table.
template <class unit>
bool startsword(const unit* text, qsizetype n, qsizetype j)
{
    if (j <= 0)
        return j == 0 && n > 0;
    if (j >= n)
        return false;
    const char16_t prev = widen(text[j - 1]);
    const char16_t cur = widen(text[j]);
    if (!wordchar(cur))
        return false;
    if (!wordchar(prev))
        return true;
    if (prev < 0x80 && cur < 0x80) {
        const bool plower = prev >= u'a' && prev <= u'z';
        const bool pletter = plower || (prev >= u'A' && prev <= u'Z');
        return (plower && cur >= u'A' && cur <= u'Z') || (pletter && cur >= u'0' && cur <= u'9');
    }
    const QChar p(prev), c(cur);
    if (p.isLower() && c.isUpper())
        return true;
    return p.isLetter() && c.isDigit();
}

// What a match at each of the `n` units earns beyond `charscore`, and the units folded.
template <class unit>
void readlabel(const unit* text, size_t n, char16_t* folded, int* bonus)
{
    if constexpr (std::is_same_v<unit, std::uint8_t>) {
        // ASCII, by a table of character kinds: 0 none of a word, 1 small, 2 capital, 3 digit.
        static constexpr auto kinds = [] {
            std::array<std::uint8_t, 0x100> k{};
            for (int c = 0; c < 0x80; ++c)
                k[c] = (c >= 'a' && c <= 'z') ? 1 : (c >= 'A' && c <= 'Z') ? 2 : (c >= '0' && c <= '9') ? 3 : 0;
            return k;
        }();
        std::uint8_t before = 0;
        for (size_t j = 0; j < n; ++j) {
            const std::uint8_t c = text[j];
            const std::uint8_t kind = kinds[c];
            folded[j] = (kind == 2) ? static_cast<char16_t>(c + 32) : c;
            const bool starts = kind != 0 && (before == 0 || (before == 1 && kind == 2) || (before != 3 && kind == 3));
            bonus[j] = j == 0 ? fuzzymatcher::firstbonus : (starts ? fuzzymatcher::wordbonus : 0);
            before = kind;
        }
        return;
    }
    for (size_t j = 0; j < n; ++j) {
        folded[j] = fuzzymatcher::of_fold(widen(text[j]));
        bonus[j] = j == 0
                       ? fuzzymatcher::firstbonus
                       : (startsword(text, static_cast<qsizetype>(n), static_cast<qsizetype>(j)) ? fuzzymatcher::wordbonus
                                                                                                 : 0);
    }
}

// The best alignment's rows for a short label without positions: on the stack.
constexpr size_t shortlabel = 256;

// One query character `want` of the best alignment: `cur[j]` is the best score of the query up to
// it with `want` at label position j, from `prev`, the row of the character before (none when
// `first`). `pred`, when given, receives per position where the character before lies.
void scorerow(char16_t want, bool first, const char16_t* folded, const int* bonus, size_t n, const int* prev, int* cur,
              int* pred)
{
    constexpr int charscore = fuzzymatcher::charscore;
    constexpr int gappenalty = fuzzymatcher::gappenalty;
    int gap = minusinf; // best prev[k] - gaps for k <= j - 2
    int gapat = -1;
    for (size_t j = 0; j < n; ++j) {
        int best = minusinf;
        int at = -1;
        if (folded[j] == want) {
            if (first) {
                best = charscore + bonus[j];
            } else {
                if (j >= 1 && prev[j - 1] > minusinf) {
                    best = prev[j - 1] + charscore + fuzzymatcher::consecutivebonus;
                    at = static_cast<int>(j - 1);
                }
                if (gap > minusinf && gap + charscore + bonus[j] > best) {
                    best = gap + charscore + bonus[j];
                    at = gapat;
                }
            }
        }
        cur[j] = best;
        if (pred)
            pred[j] = at;
        // Move the gap window on: every candidate so far skips one more character.
        if (j >= 1 && !first) {
            const int viaprev = prev[j - 1] > minusinf ? prev[j - 1] - gappenalty : minusinf;
            gap = gap > minusinf ? gap - gappenalty : minusinf;
            if (viaprev > gap) {
                gap = viaprev;
                gapat = static_cast<int>(j - 1);
            }
        }
    }
}

// scorerow without `pred`, and without a branch on the label's characters (which a fast search
// cannot predict): a cell below `minusinf / 2` is no alignment, whatever was added to it. Cells
// before `start` are none (the character before cannot lie earlier); answers where this row's
// first alignment lies, `n` for none.
size_t scorerowfast(char16_t want, bool first, const char16_t* folded, const int* bonus, size_t n, size_t start,
                    const int* prev, int* cur)
{
    constexpr int charscore = fuzzymatcher::charscore;
    constexpr int gappenalty = fuzzymatcher::gappenalty;
    for (size_t j = 0; j < start && j < n; ++j)
        cur[j] = minusinf;
    if (first) {
        for (size_t j = start; j < n; ++j)
            cur[j] = folded[j] == want ? charscore + bonus[j] : minusinf;
    } else {
        int gap = minusinf;
        for (size_t j = start; j < n; ++j) {
            const int consecutive = prev[j - 1] + charscore + fuzzymatcher::consecutivebonus;
            const int viagap = gap + charscore + bonus[j];
            cur[j] = folded[j] == want ? std::max(consecutive, viagap) : minusinf;
            gap = std::max(gap, prev[j - 1]) - gappenalty;
        }
    }
    for (size_t j = start; j < n; ++j) {
        if (cur[j] > minusinf / 2)
            return j;
    }
    return n;
}

// The label positions of the best alignment, from its last character's position back.
void readback(const std::vector<int>& pred, size_t n, int rest, size_t last, std::vector<int>& positions)
{
    positions.resize(static_cast<size_t>(rest));
    int j = static_cast<int>(last);
    for (int i = rest - 1; i >= 0; --i) {
        positions[static_cast<size_t>(i)] = j;
        j = pred[static_cast<size_t>(i) * n + static_cast<size_t>(j)];
    }
}

} // namespace

fuzzymatcher::fuzzymatcher(QStringView query) : m_query(of_normalize(query))
{
    for (const char16_t c : m_query)
        m_mask |= classbit(c);
    if (m_query.size() <= 32) {
        m_at.assign(0x100, 0);
        for (size_t i = 0; i < m_query.size(); ++i) {
            const char16_t c = m_query[i];
            if (c < 0x80) {
                m_at[c] |= 1u << i;
                if (c >= u'a' && c <= u'z')
                    m_at[c - 32] |= 1u << i; // the capital folds to it
            }
        }
    }
}

char16_t fuzzymatcher::foldslow(char16_t c)
{
    if (QChar::isSurrogate(c))
        return c;
    const char32_t f = QChar::toCaseFolded(static_cast<char32_t>(c));
    return f <= 0xFFFF ? static_cast<char16_t>(f) : c;
}

char16_t fuzzymatcher::of_base(char16_t c)
{
    return c < 0x80 ? c : canonical().base[c];
}

bool fuzzymatcher::of_ismark(char16_t c)
{
    return c >= 0x80 && canonical().mark[c] != 0;
}

bool fuzzymatcher::of_canonical(QStringView label, std::u16string& units, std::vector<int>* positions)
{
    units.clear();
    if (positions)
        positions->clear();
    const qsizetype n = cappedsize(label);
    const char16_t* p = label.utf16();
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = 0;
        if (!canonicalunit(p, i, c))
            continue;
        ascii = ascii && c < 0x80;
        units.push_back(c);
        if (positions)
            positions->push_back(static_cast<int>(i));
    }
    return ascii;
}

std::u16string fuzzymatcher::of_normalize(QStringView query)
{
    // Drop what no label is searched for (blanks, control characters, unpaired surrogates) before
    // composing, so the result is valid UTF-16.
    constexpr qsizetype keptmost = qsizetype(4) * maxquery;
    QString kept;
    kept.reserve(std::min<qsizetype>(query.size(), keptmost));
    const qsizetype n = query.size();
    for (qsizetype i = 0; i < n && kept.size() < keptmost; ++i) {
        const QChar c = query[i];
        if (c.isHighSurrogate()) {
            if (i + 1 < n && query[i + 1].isLowSurrogate()) {
                kept.append(c);
                kept.append(query[++i]);
            }
            continue;
        }
        if (c.isLowSurrogate() || c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            continue;
        kept.append(c);
    }
    kept = kept.normalized(QString::NormalizationForm_C);
    // Then read as labels are: in the canonical form, marks after a character left out.
    std::u16string out;
    out.reserve(static_cast<size_t>(std::min<qsizetype>(kept.size(), maxquery)));
    const char16_t* p = reinterpret_cast<const char16_t*>(kept.utf16());
    for (qsizetype i = 0; i < kept.size() && out.size() < static_cast<size_t>(maxquery); ++i) {
        char16_t c = 0;
        if (!canonicalunit(p, i, c))
            continue;
        // Never cut a pair in two.
        if (QChar::isHighSurrogate(c) && out.size() + 1 == static_cast<size_t>(maxquery))
            break;
        out.push_back(of_fold(c));
    }
    return out;
}

std::uint32_t fuzzymatcher::of_labelmask(QStringView label)
{
    // The quick-open index takes this of every label: ASCII, which most labels are, by a table.
    static constexpr auto ascii = [] {
        std::array<std::uint32_t, 0x80> bits{};
        for (char16_t c = 0; c < 0x80; ++c)
            bits[c] = classbit(foldascii(c));
        return bits;
    }();
    std::uint32_t mask = 0;
    const qsizetype n = cappedsize(label);
    const char16_t* p = label.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i];
        if (c < 0x80)
            mask |= ascii[c];
        else if (canonicalunit(p, i, c))
            mask |= classbit(of_fold(c));
    }
    return mask;
}

bool fuzzymatcher::of_startsword(QStringView label, qsizetype j)
{
    return startsword(label.utf16(), label.size(), j);
}

int fuzzymatcher::of_consume(QStringView label, int from) const
{
    const int m = of_length();
    int k = std::max(from, 0);
    if (k >= m)
        return m;
    char16_t want = m_query[static_cast<size_t>(k)];
    const qsizetype n = cappedsize(label);
    const char16_t* p = label.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = 0;
        if (!canonicalunit(p, i, c))
            continue;
        if (of_fold(c) == want) {
            if (++k == m)
                return m;
            want = m_query[static_cast<size_t>(k)];
        }
    }
    return k;
}

int fuzzymatcher::of_consumeascii(const std::uint8_t* text, qsizetype n, int from) const
{
    const int m = of_length();
    int k = std::max(from, 0);
    if (k >= m)
        return m;
#if defined(__SSE2__)
    if (n >= 16)
        return consumechunks(text, n, k);
#endif
    char16_t want = m_query[static_cast<size_t>(k)];
    for (qsizetype i = 0; i < n; ++i) {
        if (foldascii(text[i]) == want) {
            if (++k == m)
                return m;
            want = m_query[static_cast<size_t>(k)];
        }
    }
    return k;
}

#if defined(__SSE2__)
// of_consumeascii sixteen characters at a time: each query character is looked for in the whole
// chunk at once (a letter in either case), after the one before it.
int fuzzymatcher::consumechunks(const std::uint8_t* text, qsizetype n, int k) const
{
    const int m = of_length();
    for (qsizetype pos = 0; pos < n;) {
        // The last chunk ends where the label does, over part of the one before: nothing past it is read.
        const qsizetype at = std::min(pos, n - 16);
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i folded = _mm_or_si128(chunk, _mm_set1_epi8(0x20));
        auto open = static_cast<std::uint32_t>(0xFFFFu & ~((1u << (pos - at)) - 1)); // not read yet
        while (open != 0) {
            const char16_t want = m_query[static_cast<size_t>(k)];
            if (want >= 0x80)
                return k; // not in an ASCII label
            const bool letter = want >= u'a' && want <= u'z';
            const __m128i same = _mm_cmpeq_epi8(letter ? folded : chunk, _mm_set1_epi8(static_cast<char>(want)));
            const std::uint32_t hit = static_cast<std::uint32_t>(_mm_movemask_epi8(same)) & open;
            if (hit == 0)
                break;
            if (++k == m)
                return m;
            open &= ~((2u << std::countr_zero(hit)) - 1);
        }
        pos = at + 16;
    }
    return k;
}
#endif

int fuzzymatcher::of_boundascii(const std::uint8_t* text, qsizetype n, int from) const
{
    from = std::max(from, 0);
    const int m = of_length();
    if (m_at.empty() || from >= m || n <= 0)
        return of_bound(n > 0 ? foldascii(text[0]) : char16_t(0), from);
    // Which query characters can earn a bonus: where the label has them at a word start (the
    // kinds as in readlabel) or right after the query character before them.
    const std::uint32_t* at = m_at.data();
    std::uint32_t earns = 0;
    std::uint8_t before = 0;
    std::uint32_t previous = 0;
    for (qsizetype j = 0; j < n; ++j) {
        const std::uint8_t c = text[j];
        const bool small = c >= 'a' && c <= 'z';
        const bool capital = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        const std::uint8_t kind = small ? 1 : capital ? 2 : digit ? 3 : 0;
        const bool starts = kind != 0 && (before == 0 || (before == 1 && kind == 2) || (before != 3 && kind == 3));
        const std::uint32_t here = at[c];
        earns |= here & (starts ? ~0u : previous << 1);
        previous = here;
        before = kind;
    }
    const std::uint32_t rest = (m >= 32 ? ~0u : ((1u << m) - 1)) & ~((1u << from) - 1) & ~(1u << from);
    const int head = foldascii(text[0]) == m_query[static_cast<size_t>(from)] ? firstbonus
                     : ((earns >> from) & 1u) != 0                            ? wordbonus
                                                                              : 0;
    const int bonuses = std::popcount(earns & rest) * std::max(consecutivebonus, wordbonus);
    return (m - from) * charscore + head + bonuses;
}

template <class unit>
int fuzzymatcher::greedyscore(const unit* text, qsizetype n, int from, std::vector<int>* positions) const
{
    const int m = of_length();
    int score = 0;
    qsizetype last = -1;
    int k = from;
    for (qsizetype j = 0; j < n && k < m; ++j) {
        if (of_fold(widen(text[j])) != m_query[static_cast<size_t>(k)])
            continue;
        score += charscore;
        if (j == 0)
            score += firstbonus;
        else if (last >= 0 && j == last + 1)
            score += consecutivebonus;
        else {
            if (startsword(text, n, j))
                score += wordbonus;
            if (last >= 0)
                score -= gappenalty * static_cast<int>(j - last - 1);
        }
        if (positions)
            positions->push_back(static_cast<int>(j));
        last = j;
        ++k;
    }
    return k == m ? score : -1;
}

template <class unit>
int fuzzymatcher::scoreunits(const unit* text, qsizetype n, int from, std::vector<int>* positions) const
{
    from = std::max(from, 0);
    const int m = of_length();
    const int rest = m - from;
    if (rest <= 0)
        return 0;
    if (rest > n)
        return -1;
    // The label starts with the query: no alignment scores more (it reaches the bound).
    qsizetype same = 0;
    while (same < rest && of_fold(widen(text[same])) == m_query[static_cast<size_t>(from + same)])
        ++same;
    if (same == rest) {
        if (positions) {
            for (int k = 0; k < rest; ++k)
                positions->push_back(k);
        }
        return of_bound(m_query[static_cast<size_t>(from)], from);
    }
    // Whether the rest of the query is a subsequence at all.
    int k = from;
    for (qsizetype j = 0; j < n && k < m; ++j) {
        if (of_fold(widen(text[j])) == m_query[static_cast<size_t>(k)])
            ++k;
    }
    if (k < m)
        return -1;
    if (n * rest > maxcells)
        return greedyscore(text, n, from, positions);
    return alignedscore(text, n, from, positions);
}

int fuzzymatcher::of_score(QStringView label, int from, std::vector<int>* positions) const
{
    if (positions)
        positions->clear();
    thread_local std::u16string units;
    thread_local std::vector<int> at, local;
    (void)of_canonical(label, units, positions ? &at : nullptr);
    const int score = scoreunits(units.data(), static_cast<qsizetype>(units.size()), from, positions ? &local : nullptr);
    if (positions) {
        // Back from canonical units to the label's own positions.
        for (const int j : local)
            positions->push_back(at[static_cast<size_t>(j)]);
    }
    local.clear();
    return score;
}

int fuzzymatcher::of_scoreascii(const std::uint8_t* text, qsizetype n, int from) const
{
    return scoreunits(text, n, from, nullptr);
}

template <class unit>
int fuzzymatcher::alignedscore(const unit* text, qsizetype n, int from, std::vector<int>* positions) const
{
    const auto un = static_cast<size_t>(n);
    const int rest = of_length() - from;
    const auto rows = [&](char16_t* folded, int* bonus, int* prev, int* cur, int* pred) {
        readlabel(text, un, folded, bonus);
        for (int i = 0; i < rest; ++i) {
            const char16_t want = m_query[static_cast<size_t>(from) + static_cast<size_t>(i)];
            scorerow(want, i == 0, folded, bonus, un, prev, cur, pred ? pred + static_cast<size_t>(i) * un : nullptr);
            std::swap(prev, cur);
        }
        // The first of the best cells, as a left-to-right reading finds it.
        const int* best = std::max_element(prev, prev + un);
        return std::pair<int, size_t>(*best, static_cast<size_t>(best - prev));
    };
    if (!positions && un <= shortlabel) {
        // Most labels: every row on the stack, nothing allocated or looked up per call.
        std::array<char16_t, shortlabel> folded;
        std::array<int, shortlabel> bonus, a, b;
        readlabel(text, un, folded.data(), bonus.data());
        int* prev = a.data();
        int* cur = b.data();
        size_t start = 0;
        for (int i = 0; i < rest; ++i) {
            start = scorerowfast(m_query[static_cast<size_t>(from) + static_cast<size_t>(i)], i == 0, folded.data(),
                                 bonus.data(), un, start, prev, cur) +
                    1;
            std::swap(prev, cur);
            if (start > un)
                return -1;
        }
        const int best = *std::max_element(prev, prev + un);
        return best <= minusinf / 2 ? -1 : best;
    }
    // Reused between calls: a search scores many labels one after the other on each thread.
    thread_local std::vector<char16_t> folded;
    thread_local std::vector<int> bonus, prev, cur;
    folded.resize(un);
    bonus.resize(un);
    prev.resize(un);
    cur.resize(un);
    std::vector<int> pred; // previous character's position, per cell, to read the best match back
    if (positions)
        pred.assign(un * static_cast<size_t>(rest), -1);
    const auto [score, at] = rows(folded.data(), bonus.data(), prev.data(), cur.data(),
                                  positions ? pred.data() : nullptr);
    if (score <= minusinf)
        return -1;
    if (positions)
        readback(pred, un, rest, at, *positions);
    return score;
}

} // namespace zemexp

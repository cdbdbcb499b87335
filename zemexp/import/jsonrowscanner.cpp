#include "jsonrowscanner_p.h"

#include <zemexp/import/columnnames_p.h>
#include <zemexp/data/rowappender_p.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemexp {

namespace {

constexpr size_t piece = size_t(1) << 20;        // bytes read at a time
constexpr size_t padding = 64;                   // zero bytes after the text: every scan stops there
constexpr size_t largestunit = size_t(64) << 20; // a longer row is left to the exact reader
constexpr size_t estimatefrom = 256;             // rows read before the table's size is estimated

// How far a part of the text took the scanner: read (`done`), cut off by the end of the buffer
// (`more`), not for the scanner (`refuse`), or the table is complete (`finished`).
enum class step { done, more, refuse, finished };

// JSON's four white-space characters, one bit each: a row has a space after most colons and commas,
// so this runs several times a row.
bool isspace(char c)
{
    constexpr std::uint64_t spaces = (std::uint64_t(1) << ' ') | (std::uint64_t(1) << '\n') |
                                     (std::uint64_t(1) << '\r') | (std::uint64_t(1) << '\t');
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((spaces >> u) & 1u) != 0;
}
bool isdigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first byte at or after `p` that ends a plain ASCII text: a quote, a backslash, a control
// character or a byte of a multi-byte character. The zero padding stops it.
const char* plainend(const char* p)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (;; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A signed comparison: bytes from 0x80 on count as below 0x20.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmplt_epi8(v, space));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#else
    for (;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            return p;
    }
#endif
}

// The closing quote of a text whose characters start at `p` (escaped characters skipped), or the
// control character that stops it first: the end of the text in the buffer is one.
const char* textend(const char* p)
{
    for (;;) {
        p = plainend(p);
        if (*p == '\\')
            p += 2;
        else if (static_cast<unsigned char>(*p) >= 0x80)
            ++p;
        else
            return p;
    }
}

bool hex4(const char* p, const char* end, unsigned& value)
{
    if (end - p < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        unsigned d = 0;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        value = value * 16 + d;
    }
    return true;
}

// One escape (`p` at its backslash) as UTF-16, `p` moved past it. False for an unknown escape or a
// lone surrogate.
bool decodeescape(const char*& p, const char* end, std::u16string& out)
{
    const char x = p + 1 < end ? p[1] : '\0';
    p += 2;
    switch (x) {
    case '"': out += u'"'; return true;
    case '\\': out += u'\\'; return true;
    case '/': out += u'/'; return true;
    case 'b': out += u'\b'; return true;
    case 'f': out += u'\f'; return true;
    case 'n': out += u'\n'; return true;
    case 'r': out += u'\r'; return true;
    case 't': out += u'\t'; return true;
    case 'u': break;
    default: return false;
    }
    unsigned u = 0;
    if (!hex4(p, end, u) || (u >= 0xDC00 && u <= 0xDFFF))
        return false;
    p += 4;
    out += static_cast<char16_t>(u);
    if (u >= 0xD800 && u <= 0xDBFF) { // a pair: the low half must follow
        unsigned low = 0;
        if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !hex4(p + 2, end, low) || low < 0xDC00 || low > 0xDFFF)
            return false;
        p += 6;
        out += static_cast<char16_t>(low);
    }
    return true;
}

// One multi-byte UTF-8 sequence (`p` at its lead byte) as UTF-16, `p` moved past it. Well-formed
// sequences only: no overlong forms, no surrogates, nothing past U+10FFFF.
bool decodesequence(const char*& p, const char* end, std::u16string& out)
{
    const auto c = static_cast<unsigned char>(*p);
    int length = 0;
    std::uint32_t code = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0Fu;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07u;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    if (end - p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return false;
        code = (code << 6) | (b & 0x3Fu);
    }
    p += length;
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
    return true;
}

// The characters of a text with escapes or multi-byte characters, [p, end) between its quotes, as
// UTF-16. False for anything the exact reader is to judge: an unknown escape, a lone surrogate, a
// byte sequence that is not well-formed UTF-8.
bool decode(const char* p, const char* end, std::u16string& out)
{
    out.clear();
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            if (!decodeescape(p, end, out))
                return false;
        } else if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++p;
        } else if (!decodesequence(p, end, out)) {
            return false;
        }
    }
    return true;
}

// One value of the row being read, kept until the row is complete.
struct pendingcell {
    enum kind : std::uint8_t { null, number, plain, encoded } what = null;
    double value = 0;
    const char* text = nullptr; // between the quotes, in the buffer
    size_t length = 0;
};

// A column's name with its closing quote, for telling at a glance whether the key at hand is that
// column's: rows usually repeat one order of keys, so the column after the previous key's is
// tried first.
static_assert(padding >= 32, "a key guess reads 32 bytes past the key's start");

class keyguess {
public:
    explicit keyguess(const QByteArray& name) : m_name(name + '"')
    {
#if defined(__SSE2__)
        std::array<char, std::size_t{32}> bytes{};
        const auto n = static_cast<size_t>(m_name.size());
        std::memcpy(bytes.data(), m_name.constData(), std::min(n, bytes.size()));
        m_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
        m_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16));
        m_mask = n >= 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << n) - 1;
        m_wide = n > 32;
#endif
    }
    /// The bytes the name and its quote take, when the text at `p` starts with them, else 0. At
    /// least 32 readable bytes follow `p` (the buffer's padding), and the text read so far ends
    /// at `end`: a quote never lies in the padding, so a name cut off there does not match.
    [[nodiscard]] size_t match(const char* p, const char* end) const
    {
        const auto n = static_cast<size_t>(m_name.size());
#if defined(__SSE2__)
        if (!m_wide) {
            const __m128i low = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), m_low);
            const __m128i high = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), m_high);
            const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                               (static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16);
            return (equal & m_mask) == m_mask ? n : 0;
        }
#endif
        return p + n <= end && std::memcmp(p, m_name.constData(), n) == 0 ? n : 0;
    }

private:
    QByteArray m_name;
#if defined(__SSE2__)
    __m128i m_low{};
    __m128i m_high{};
    std::uint32_t m_mask = 0;
    bool m_wide = true; // longer than the two patterns: compared byte by byte
#endif
};

class scanner {
public:
    scanner(const n_svc_ds& store, const jsonrowscanner::filler& fill, qint64 sizehint)
        : m_append(store), m_names(m_append), m_count(m_names.size()), m_fill(fill), m_sizehint(sizehint),
          m_buffer(piece + padding), m_cells(static_cast<size_t>(m_count)), m_seen(static_cast<size_t>(m_count), 0)
    {
        m_end = m_buffer.data();
        for (int c = 0; c < m_count; ++c)
            m_guesses.emplace_back(m_names.name(c));
    }

    bool run();
    /// The rows read, once `run` took the whole text.
    [[nodiscard]] rowappender& rows() { return m_append; }

private:
    bool read(const char*& keep);
    [[nodiscard]] step stuck(const char* p) const { return p >= m_end ? step::more : step::refuse; }
    static void skipspace(const char*& p)
    {
        while (isspace(*p))
            ++p;
    }
    // Past the white space before a value or key: most tables put one space there.
    static void skipblank(const char*& p)
    {
        if (*p == ' ')
            ++p;
        if (static_cast<unsigned char>(*p) <= ' ') [[unlikely]]
            skipspace(p);
    }
    // Past the white space to `c`: true when it is there. Most tables put none or one space there.
    static bool reach(const char*& p, char c)
    {
        if (*p != c) [[unlikely]] {
            skipspace(p);
            if (*p != c)
                return false;
        }
        ++p;
        return true;
    }
    // Where in the table the scanner is: before it, before its first row, after a row, after it.
    enum class at { start, first, next, close };
    /// Takes the next part of the table (a bracket, a row) at `p`, moving `state` on.
    step advance(at& state, const char*& p);
    step row(const char*& p);
    step key(const char*& p, int& column);
    step value(const char*& p, int column);
    step number(const char*& p, pendingcell& cell) const;
    bool commit();
    void estimate(const char* p);

    rowappender m_append;
    const columnnames m_names;
    const int m_count; // columns
    const jsonrowscanner::filler& m_fill;
    qint64 m_sizehint;
    std::vector<char> m_buffer;
    const char* m_end = nullptr; // the text read so far ends here; padding follows
    bool m_eof = false;
    qint64 m_passed = 0; // bytes of the text before the buffer's start
    std::vector<pendingcell> m_cells;
    std::vector<std::uint32_t> m_seen; // the row in which each column was last given
    std::vector<keyguess> m_guesses;   // per column
    std::uint32_t m_row = 0;
    std::u16string m_decoded;
};

// Keeps the text from `keep` on (moved to the buffer's start) and reads more after it.
bool scanner::read(const char*& keep)
{
    if (m_eof)
        return false;
    const auto kept = static_cast<size_t>(m_end - keep);
    m_passed += keep - m_buffer.data();
    if (kept > (m_buffer.size() - padding) / 2) { // a large row: room for it and one more piece
        if (kept > largestunit)
            return false;
        std::vector<char> larger(2 * (m_buffer.size() - padding) + padding);
        std::memcpy(larger.data(), keep, kept);
        m_buffer.swap(larger);
    } else {
        std::memmove(m_buffer.data(), keep, kept);
    }
    char* base = m_buffer.data();
    const size_t room = m_buffer.size() - padding;
    size_t have = kept;
    while (have < room) {
        const qint64 n = m_fill(base + have, static_cast<qint64>(room - have));
        if (n < 0)
            return false;
        if (n == 0) {
            m_eof = true;
            break;
        }
        have += static_cast<size_t>(n);
    }
    std::memset(base + have, 0, padding);
    keep = base;
    m_end = base + have;
    return true;
}

bool scanner::run()
{
    const char* p = m_end;
    if (!read(p))
        return false;
    if (m_end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    at state = at::start;
    for (;;) {
        const char* unit = p;
        switch (advance(state, p)) {
        case step::done: break;
        case step::finished: return true;
        case step::refuse: return false;
        case step::more:
            // Read on, and take the unfinished part again from its start.
            p = state == at::close ? m_end : unit;
            if (!read(p))
                return false;
            break;
        }
    }
}

step scanner::advance(at& state, const char*& p)
{
    skipspace(p);
    switch (state) {
    case at::start:
        if (*p != '[')
            return stuck(p);
        ++p;
        state = at::first;
        return step::done;
    case at::first:
        if (*p == ']') {
            ++p;
            state = at::close;
            return step::done;
        }
        if (const step s = row(p); s != step::done)
            return s;
        state = at::next;
        return step::done;
    case at::next:
        if (*p == ',') {
            ++p;
            return row(p);
        }
        if (*p != ']')
            return stuck(p);
        ++p;
        state = at::close;
        return step::done;
    case at::close:
        if (p < m_end)
            return step::refuse; // more than white space after the rows
        return m_eof ? step::finished : step::more;
    }
    return step::refuse;
}

step scanner::row(const char*& pos)
{
    const char* p = pos;
    skipspace(p);
    if (*p != '{')
        return stuck(p);
    ++p;
    ++m_row;
    skipspace(p);
    if (*p == '}') {
        ++p;
    } else {
        int column = -1;
        for (;;) {
            if (step s = key(p, column); s != step::done)
                return s;
            if (!reach(p, ':'))
                return stuck(p);
            skipblank(p);
            if (step s = value(p, column); s != step::done)
                return s;
            if (reach(p, ',')) {
                skipblank(p);
                continue;
            }
            if (*p == '}') {
                ++p;
                break;
            }
            return stuck(p);
        }
    }
    if (!commit())
        return step::refuse;
    pos = p;
    if (static_cast<size_t>(m_append.rowcount()) == estimatefrom)
        estimate(p);
    return step::done;
}

step scanner::key(const char*& p, int& column)
{
    if (*p != '"')
        return stuck(p);
    const char* start = p + 1;
    const int next = column + 1 == m_count ? 0 : column + 1;
    int found = -1;
    if (const size_t taken = m_guesses[static_cast<size_t>(next)].match(start, m_end); taken > 0) {
        found = next;
        p = start + taken;
    } else {
        const char* end = plainend(start);
        if (*end != '"')
            return stuck(end); // escapes and non-ASCII names are the exact reader's
        found = m_names.find(start, static_cast<size_t>(end - start), column);
        if (found < 0)
            return step::refuse;
        p = end + 1;
    }
    auto& seen = m_seen[static_cast<size_t>(found)];
    if (seen == m_row)
        return step::refuse; // given twice
    seen = m_row;
    column = found;
    return step::done;
}

step scanner::value(const char*& p, int column)
{
    pendingcell& cell = m_cells[static_cast<size_t>(column)];
    const bool numbercolumn = m_append.type(column) == columntype::number;
    if (*p == '"') {
        if (numbercolumn)
            return step::refuse;
        const char* start = p + 1;
        const char* end = plainend(start);
        cell.what = pendingcell::plain;
        if (*end != '"') {
            end = textend(end);
            if (*end != '"')
                return stuck(end);
            cell.what = pendingcell::encoded;
        }
        cell.text = start;
        cell.length = static_cast<size_t>(end - start);
        p = end + 1;
        return step::done;
    }
    if (*p == '-' || isdigit(*p))
        return numbercolumn ? number(p, cell) : step::refuse;
    if (*p == 'n') {
        if (m_end - p < 4)
            return step::more;
        if (std::memcmp(p, "null", 4) != 0)
            return step::refuse;
        cell.what = pendingcell::null;
        p += 4;
        return step::done;
    }
    return stuck(p);
}

// A plain number: an optional minus, a whole part and an optional fraction. Exponents are rare in
// module tables and left to the exact reader, with its range checks.
step scanner::number(const char*& p, pendingcell& cell) const
{
    const char* s = p;
    const bool negative = *s == '-';
    if (negative)
        ++s;
    const char* digits = s;
    if (*s == '0')
        ++s;
    else if (isdigit(*s))
        while (isdigit(*s))
            ++s;
    else
        return stuck(s);
    const auto whole = static_cast<size_t>(s - digits);
    bool fraction = false;
    if (*s == '.') {
        ++s;
        if (!isdigit(*s))
            return stuck(s);
        while (isdigit(*s))
            ++s;
        fraction = true;
    }
    if (*s == 'e' || *s == 'E')
        return step::refuse;
    if (s >= m_end)
        return step::more; // the digits may go on
    double d = 0;
    if (!fraction && whole <= 15) {
        // Exact in a double: the same value a correctly rounded conversion gives.
        std::uint64_t v = 0;
        for (const char* q = digits; q < s; ++q)
            v = v * 10 + static_cast<std::uint64_t>(*q - '0');
        d = static_cast<double>(v);
        if (negative)
            d = -d;
    } else {
        if (s - p > 64)
            return step::refuse;
        const auto [end, ec] = std::from_chars(p, s, d);
        if (ec != std::errc() || end != s)
            return step::refuse;
    }
    cell.what = pendingcell::number;
    cell.value = d;
    p = s;
    return step::done;
}

bool scanner::commit()
{
    for (int c = 0; c < m_count; ++c) {
        if (m_seen[static_cast<size_t>(c)] != m_row) {
            m_append.initial(c);
            continue;
        }
        const pendingcell& cell = m_cells[static_cast<size_t>(c)];
        switch (cell.what) {
        case pendingcell::null: m_append.null(c); break;
        case pendingcell::number: m_append.number(c, cell.value); break;
        case pendingcell::plain:
            if (!m_append.ascii(c, cell.text, cell.length))
                return false;
            break;
        case pendingcell::encoded:
            if (!decode(cell.text, cell.text + cell.length, m_decoded) ||
                !m_append.text(c, QStringView(m_decoded.data(), static_cast<qsizetype>(m_decoded.size()))))
                return false;
            break;
        }
    }
    m_append.endrow();
    return true;
}

// Room for the whole table at once, judged from the first rows' share of the text.
void scanner::estimate(const char* p)
{
    const qint64 used = m_passed + (p - m_buffer.data());
    if (used <= 0 || m_sizehint <= used)
        return;
    const double rows = static_cast<double>(m_append.rowcount()) * static_cast<double>(m_sizehint) /
                        static_cast<double>(used) * 1.05;
    m_append.reserve(static_cast<size_t>(rows));
}

} // namespace

bool jsonrowscanner::of_load(n_svc_ds& store, const filler& fill, qint64 sizehint)
{
    if (store.columncount() == 0)
        return false;
    scanner s(store, fill, sizehint);
    if (!s.run())
        return false;
    s.rows().commit(store);
    return true;
}

} // namespace zemexp

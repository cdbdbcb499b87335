#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemexp {

/// Many texts stored back to back in one buffer, each addressed by a small cell (start and length):
/// a large table's text column costs 8 bytes a cell plus its characters, where a QString per cell
/// costs a heap block and a 24-byte handle. A text equal to the one added last is stored once. A
/// changed cell leaves its old characters behind; they go when the arena is cleared. Copies share
/// the characters until one of them adds or clears (copy on write), so a copy of a large column
/// costs a reference.
class textarena {
public:
    struct cell {
        std::uint32_t start = 0;
        std::uint32_t length = nulllength; ///< nulllength marks a null text
        [[nodiscard]] bool isnull() const { return length == nulllength; }
    };
    static constexpr std::uint32_t nulllength = std::numeric_limits<std::uint32_t>::max();

    /// Stores `text` (a null view stores a null text) and returns its cell. The arena holds at most
    /// 2^32 - 1 characters; a text that does not fit answers a null cell and sets `full`.
    cell add(QStringView text, bool* full = nullptr)
    {
        if (full)
            *full = false;
        if (text.isNull())
            return {};
        const auto n = static_cast<std::uint64_t>(text.size());
        if (!m_last.isnull() && m_last.length == n &&
            QStringView(m_chars->data() + m_last.start, static_cast<qsizetype>(n)) == text)
            return m_last;
        if (size() + n >= nulllength) {
            if (full)
                *full = true;
            return {};
        }
        std::vector<char16_t>& chars = writable();
        const cell c{static_cast<std::uint32_t>(chars.size()), static_cast<std::uint32_t>(n)};
        chars.insert(chars.end(), text.utf16(), text.utf16() + n);
        m_last = c;
        return c;
    }
    /// `add` for text that is plain ASCII (the caller has checked that every byte is below 0x80),
    /// widened straight into the arena.
    cell addascii(const char* bytes, size_t n, bool* full = nullptr)
    {
        if (full)
            *full = false;
        if (!m_last.isnull() && m_last.length == n && sameascii(m_chars->data() + m_last.start, bytes, n))
            return m_last;
        if (size() + n >= nulllength) {
            if (full)
                *full = true;
            return {};
        }
        std::vector<char16_t>& chars = writable();
        const cell c{static_cast<std::uint32_t>(chars.size()), static_cast<std::uint32_t>(n)};
        chars.resize(chars.size() + n);
        widen(bytes, n, chars.data() + c.start);
        m_last = c;
        return c;
    }
    /// The text of a cell as a view; valid until the next `add` or `clear`. Null for a null cell.
    [[nodiscard]] QStringView view(cell c) const
    {
        if (c.isnull())
            return {};
        if (c.length == 0)
            return QStringView(u"");
        return QStringView(m_chars->data() + c.start, static_cast<qsizetype>(c.length));
    }
    /// The text of a cell as a QString of its own; null for a null cell, "" for an empty text.
    [[nodiscard]] QString text(cell c) const
    {
        if (c.isnull())
            return {};
        if (c.length == 0)
            return QStringLiteral("");
        return view(c).toString();
    }
    void clear()
    {
        m_chars.reset();
        m_last = {};
    }
    void reserve(size_t chars) { writable().reserve(chars); }
    /// Characters stored (including those of changed cells).
    [[nodiscard]] size_t size() const { return m_chars ? m_chars->size() : 0; }

private:
    // Four or eight characters at a time, from the last ones (texts added one after another, such as
    // numbered names, tend to differ there); short texts as overlapping pieces.
    static bool sameascii(const char16_t* chars, const char* bytes, size_t n)
    {
#if defined(__SSE2__)
        if (n >= 8) {
            for (size_t i = n; i >= 8; i -= 8) {
                if (!same8(chars + i - 8, bytes + i - 8))
                    return false;
            }
            return n % 8 == 0 || same8(chars, bytes);
        }
        if (n >= 4)
            return same4(chars + n - 4, bytes + n - 4) && same4(chars, bytes);
#endif
        for (size_t i = n; i > 0; --i) {
            if (chars[i - 1] != static_cast<unsigned char>(bytes[i - 1]))
                return false;
        }
        return true;
    }
    static void widen(const char* bytes, size_t n, char16_t* to)
    {
#if defined(__SSE2__)
        if (n >= 8) {
            for (size_t i = 0; i + 8 <= n; i += 8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), wide8(bytes + i));
            if (n % 8 != 0)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 8), wide8(bytes + n - 8));
            return;
        }
        if (n >= 4) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + n - 4), wide4(bytes + n - 4));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to), wide4(bytes));
            return;
        }
#endif
        for (size_t i = 0; i < n; ++i)
            to[i] = static_cast<unsigned char>(bytes[i]);
    }
#if defined(__SSE2__)
    static __m128i wide8(const char* bytes)
    {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128());
    }
    static __m128i wide4(const char* bytes)
    {
        std::int32_t four = 0;
        std::memcpy(&four, bytes, sizeof four);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
    }
    static bool same8(const char16_t* chars, const char* bytes)
    {
        const __m128i have = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
        return _mm_movemask_epi8(_mm_cmpeq_epi16(wide8(bytes), have)) == 0xFFFF;
    }
    static bool same4(const char16_t* chars, const char* bytes)
    {
        const __m128i have = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars));
        return (_mm_movemask_epi8(_mm_cmpeq_epi16(wide4(bytes), have)) & 0xFF) == 0xFF;
    }
#endif

    /// The characters for adding to; copied first while another arena shares them.
    std::vector<char16_t>& writable()
    {
        if (!m_chars)
            m_chars = std::make_shared<std::vector<char16_t>>();
        else if (m_chars.use_count() > 1)
            m_chars = std::make_shared<std::vector<char16_t>>(*m_chars);
        return *m_chars;
    }

    std::shared_ptr<std::vector<char16_t>> m_chars; // null while empty; never null behind a cell
    cell m_last;
};

} // namespace zemexp

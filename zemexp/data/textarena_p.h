#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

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
        const auto* from = reinterpret_cast<const unsigned char*>(bytes);
        chars.insert(chars.end(), from, from + n);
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
    static bool sameascii(const char16_t* chars, const char* bytes, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (chars[i] != static_cast<unsigned char>(bytes[i]))
                return false;
        }
        return true;
    }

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

#include "jsontableloader_p.h"

#include <zemexp/import/columnnames_p.h>
#include <zemexp/import/importfile_p.h>
#include <zemexp/import/jsonrowscanner_p.h>
#include <zemexp/data/rowappender_p.h>

#include <QStringDecoder>

// RapidJSON 1.1's internal stack computes `nullptr + n` on its first push (before it allocates):
// harmless, but undefined, and clang's sanitizer stops on it. Its headers alone are exempt from that
// one check.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace zemexp {

namespace {

// A RapidJSON input stream over pieces of text handed in by `fill`, which also keeps count of lines
// and columns of the text already passed, so that a fault can be located without keeping it.
class piecestream {
public:
    using Ch = char;
    using filler = std::function<qint64(char*, qint64)>; // bytes read, 0 at the end, -1 on a fault

    piecestream(const char* data, size_t size) : m_begin(data), m_pos(data), m_end(data + size) {}
    explicit piecestream(filler fill) : m_fill(std::move(fill))
    {
        for (auto& b : m_buffers)
            b.resize(std::size_t(1) << 16);
        m_begin = m_pos = m_end = m_buffers[0].data();
        refill();
    }

    // RapidJSON takes '\0' for the end of the text: a NUL byte in it is handed on as another control
    // character, which JSON allows nowhere, so it is refused where it stands instead of ending the text.
    [[nodiscard]] char Peek() const { return m_pos < m_end ? visible(*m_pos) : '\0'; }
    char Take()
    {
        if (m_pos >= m_end) [[unlikely]]
            return '\0';
        const char c = visible(*m_pos++);
        if (m_pos == m_end) [[unlikely]]
            refill();
        return c;
    }
    [[nodiscard]] size_t Tell() const { return static_cast<size_t>(m_passed + (m_pos - m_begin)); }
    // Not used: parsing is never in place.
    char* PutBegin() { return nullptr; }
    void Put(char) {}
    void Flush() {}
    size_t PutEnd(char*) { return 0; }

    void skip(size_t n) { m_pos += std::min(n, static_cast<size_t>(m_end - m_pos)); }
    [[nodiscard]] const QString& fault() const { return m_fault; }

    /// "line L, column C" of the byte at `offset`, which must lie in the text not yet passed or in
    /// the piece before it (a fault is reported at the start of its token, which may lie there).
    [[nodiscard]] QString place(size_t offset) const
    {
        const auto at = static_cast<qint64>(offset);
        const bool before = at < m_passed && at >= m_prevpassed;
        const char* begin = before ? m_prevbegin : m_begin;
        const char* end = before ? m_prevend : m_end;
        qint64 line = before ? m_prevlines : m_lines;
        qint64 column = before ? m_prevcolumn : m_column;
        const char* stop = begin + std::clamp<qint64>(at - (before ? m_prevpassed : m_passed), 0, end - begin);
        for (const char* p = begin; p < stop; ++p)
            count(*p, line, column);
        return QStringLiteral("line %1, column %2").arg(line).arg(column);
    }

private:
    static char visible(char c) { return c == '\0' ? '\x01' : c; }
    // Columns count characters: UTF-8 continuation bytes do not start one.
    static void count(char c, qint64& line, qint64& column)
    {
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    [[gnu::noinline]] void refill()
    {
        if (!m_fill)
            return;
        m_prevbegin = m_begin;
        m_prevend = m_end;
        m_prevpassed = m_passed;
        m_prevlines = m_lines;
        m_prevcolumn = m_column;
        // Only the last line's characters count toward the column.
        m_lines += std::count(m_begin, m_end, '\n');
        const auto* last = static_cast<const char*>(memrchr(m_begin, '\n', static_cast<size_t>(m_end - m_begin)));
        if (last)
            m_column = 1;
        for (const char* p = last ? last + 1 : m_begin; p < m_end; ++p)
            count(*p, m_lines, m_column);
        m_passed += m_end - m_begin;
        // The other buffer: the piece just passed stays readable for `place`.
        m_current ^= 1;
        std::vector<char>& buffer = m_buffers[m_current];
        const qint64 n = m_fill(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0)
            m_fault = QStringLiteral("read fault");
        m_begin = m_pos = buffer.data();
        m_end = m_begin + std::max<qint64>(n, 0);
    }

    filler m_fill;
    std::array<std::vector<char>, 2> m_buffers;
    int m_current = 0;
    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    qint64 m_passed = 0; // bytes before m_begin
    qint64 m_lines = 1;  // line and column at m_begin
    qint64 m_column = 1;
    // The piece before, as the members above describe the current one.
    const char* m_prevbegin = nullptr;
    const char* m_prevend = nullptr;
    qint64 m_prevpassed = 0;
    qint64 m_prevlines = 1;
    qint64 m_prevcolumn = 1;
    QString m_fault;
};

} // namespace

// The SAX handler: an array of flat objects, each key a column of the store, each value a scalar.
// Anything else stops the parse at once (so deep nesting never gets deeper than a row). Values go
// into the store's rowappender, as the quick scanner's do.
class jsontablehandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, jsontablehandler> {
public:
    explicit jsontablehandler(n_svc_ds& store)
        : m_store(store), m_append(store), m_names(m_append), m_seen(static_cast<size_t>(m_append.columncount()), 0)
    {
    }

    bool StartArray()
    {
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        return refuse();
    }
    bool EndArray(rapidjson::SizeType)
    {
        m_depth = 0;
        m_done = true;
        return true;
    }
    bool StartObject()
    {
        if (m_depth == 0)
            return fail(QStringLiteral("expected an array of rows"));
        if (m_depth == 2)
            return refuse();
        m_depth = 2;
        ++m_row;
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        m_depth = 1;
        for (int c = 0; c < m_append.columncount(); ++c) {
            if (m_seen[static_cast<size_t>(c)] != m_row)
                m_append.initial(c);
        }
        m_append.endrow();
        return true;
    }
    bool Key(const char* p, rapidjson::SizeType n, bool)
    {
        m_column = m_names.find(p, n, m_column);
        if (m_column < 0)
            return fail(rowtext() + QStringLiteral(": unknown column '%1'").arg(QString::fromUtf8(p, n)));
        auto& seen = m_seen[static_cast<size_t>(m_column)];
        if (seen == m_row)
            return fail(rowtext() + QStringLiteral(": the key '%1' appears twice").arg(QString::fromUtf8(p, n)));
        seen = m_row;
        return true;
    }
    bool Null()
    {
        if (m_depth != 2)
            return refuse();
        m_append.null(m_column);
        return true;
    }
    bool Bool(bool) { return refuse(); }
    // Numbers come as their text (RapidJSON checks the grammar) and are converted here, correctly
    // rounded, which avoids RapidJSON's own full-precision path.
    bool RawNumber(const char* p, rapidjson::SizeType n, bool)
    {
        if (m_depth != 2)
            return refuse();
        double d = 0;
        const auto [end, ec] = std::from_chars(p, p + n, d);
        // Too large or too small for a double (rather than rounding a tiny one to zero unasked).
        if (ec != std::errc() || end != p + n)
            return fail(QStringLiteral("a number out of range"));
        if (!std::isfinite(d))
            return fail(rowtext() + QStringLiteral(", column '%1': number out of range").arg(columnname()));
        if (m_append.type(m_column) != columntype::number)
            return refuse();
        m_append.number(m_column, d);
        return true;
    }
    bool String(const char* p, rapidjson::SizeType n, bool)
    {
        if (m_depth != 2)
            return refuse();
        if (m_append.type(m_column) != columntype::string)
            return refuse();
        if (rowappender::isascii(p, n))
            return m_append.ascii(m_column, p, n) || refusetext(n);
        // RapidJSON lets a lone \uDC00-\uDFFF escape through as an encoded surrogate (ED B0..BF ..),
        // which is no character.
        for (const char* e = p; (e = static_cast<const char*>(std::memchr(e, '\xED', p + n - e))) && e + 1 < p + n; ++e) {
            if (static_cast<unsigned char>(e[1]) >= 0xA0)
                return fail(
                    rowtext() +
                    QStringLiteral(", column '%1': a \\u escape of a lone surrogate is no character").arg(columnname()));
        }
        const auto need = static_cast<size_t>(m_decoder.requiredSpace(n));
        if (m_wide.size() < need)
            m_wide.resize(need);
        const QChar* end = m_decoder.appendToBuffer(m_wide.data(), QByteArrayView(p, n));
        const QStringView text(m_wide.data(), end - m_wide.data());
        return m_append.text(m_column, text) || refusetext(static_cast<size_t>(text.size()));
    }

    [[nodiscard]] bool done() const { return m_done; }
    /// Hands the staged rows to the store.
    void commit() { m_append.commit(m_store); }
    [[nodiscard]] const QString& error() const { return m_error; }

private:
    [[nodiscard]] QString rowtext() const { return QStringLiteral("row %1").arg(m_row); }

    // A text of `length` characters that the column did not take, worded as the other importers do.
    bool refusetext(size_t length) { return fail(m_append.textfault(m_column, length, static_cast<int>(m_row))); }
    // A value where the table has no place for it.
    bool refuse()
    {
        if (m_depth == 0)
            return fail(QStringLiteral("expected an array of rows"));
        if (m_depth == 1)
            return fail(QStringLiteral("row %1: expected an object").arg(m_row + 1));
        const bool isnumber = m_append.type(m_column) == columntype::number;
        return fail(rowtext() + QStringLiteral(", column '%1': expected a %2")
                                    .arg(columnname(), isnumber ? QStringLiteral("number") : QStringLiteral("text")));
    }
    [[nodiscard]] QString columnname() const { return m_append.column(m_column).name; }
    bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    n_svc_ds& m_store;
    rowappender m_append;
    columnnames m_names;
    std::vector<std::uint32_t> m_seen; // the row in which each column was last given
    // Texts with multi-byte characters, widened here before the column copies them. RapidJSON has
    // checked the bytes; a byte order mark inside a text is a character like any other.
    QStringDecoder m_decoder{QStringConverter::Utf8,
                             QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
    std::vector<QChar> m_wide;
    int m_depth = 0;
    std::uint32_t m_row = 0;
    int m_column = -1; // 0-based
    bool m_done = false;
    QString m_error;
};

namespace {

bool startswith(const QByteArray& head, const char* bytes, qsizetype n)
{
    return head.size() >= n && std::memcmp(head.constData(), bytes, static_cast<size_t>(n)) == 0;
}

// UTF-16 and UTF-32 text starts with its byte order mark; a UTF-8 one is allowed and skipped.
QString checkencoding(const QByteArray& head, size_t* skip)
{
    if (startswith(head, "\0\0\xFE\xFF", 4) || startswith(head, "\xFF\xFE\0\0", 4) || startswith(head, "\xFF\xFE", 2) ||
        startswith(head, "\xFE\xFF", 2))
        return QStringLiteral("the text is UTF-16 or UTF-32 (it starts with that byte order mark); a module table "
                              "must be UTF-8");
    *skip = startswith(head, "\xEF\xBB\xBF", 3) ? 3 : 0;
    return {};
}

QString parse(n_svc_ds& store, piecestream& in, const QByteArray& head)
{
    size_t bom = 0;
    if (QString why = checkencoding(head, &bom); !why.isEmpty())
        return why;
    in.skip(bom);
    if (store.columncount() == 0)
        return QStringLiteral("the data store has no table definition");

    jsontablehandler handler(store);
    rapidjson::Reader reader;
    // Iterative: no recursion however deep the text nests; encoding checked; numbers as text.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<flags>(in, handler);
    if (!in.fault().isEmpty())
        return in.fault();
    if (result.IsError()) {
        QString what = handler.error();
        if (what.isEmpty()) {
            switch (result.Code()) {
            case rapidjson::kParseErrorStringInvalidEncoding:
                what = QStringLiteral("a text that is not valid UTF-8");
                break;
            case rapidjson::kParseErrorNumberTooBig: what = QStringLiteral("a number out of range"); break;
            case rapidjson::kParseErrorDocumentEmpty:
                what = QStringLiteral("no JSON text (expected an array of rows)");
                break;
            default:
                what = QString::fromUtf8(rapidjson::GetParseError_En(result.Code()));
                while (what.endsWith(QLatin1Char('.')))
                    what.chop(1);
                what[0] = what[0].toLower();
            }
        }
        return in.place(result.Offset()) + QStringLiteral(": ") + what;
    }
    if (!handler.done())
        return QStringLiteral("expected an array of rows");
    handler.commit();
    return {};
}

} // namespace

QString jsontableloader::of_load(n_svc_ds& store, const QByteArray& json)
{
    qint64 at = 0;
    const jsonrowscanner::filler copy = [&json, &at](char* buffer, qint64 max) {
        const qint64 n = std::min<qint64>(max, json.size() - at);
        std::memcpy(buffer, json.constData() + at, static_cast<size_t>(n));
        at += n;
        return n;
    };
    if (jsonrowscanner::of_load(store, copy, json.size()))
        return {};
    return of_loadexact(store, json);
}

QString jsontableloader::of_loadexact(n_svc_ds& store, const QByteArray& json)
{
    piecestream in(json.constData(), static_cast<size_t>(json.size()));
    return parse(store, in, json.left(4));
}

QString jsontableloader::of_load(n_svc_ds& store, importfile& file)
{
    if (jsonrowscanner::of_load(
            store, [&file](char* buffer, qint64 max) { return file.of_read(buffer, max); }, file.of_size()))
        return {};
    // The exact reader reads the text again, from its start.
    if (!file.of_rewind())
        return file.of_error();
    QByteArray head;
    piecestream in([&file, &head](char* buffer, qint64 max) {
        const qint64 n = file.of_read(buffer, max);
        if (head.isNull() && n > 0)
            head = QByteArray(buffer, static_cast<qsizetype>(std::min<qint64>(n, 4)));
        return n;
    });
    if (!in.fault().isEmpty())
        return file.of_error();
    const QString why = parse(store, in, head);
    return why == QLatin1String("read fault") ? file.of_error() : why;
}

} // namespace zemexp

/*
 * Copies cells of a libpq result into a rowappender without passing each through a QVariant.
 * Construction settles whether the connection's encoding allows this. For each row, startrow picks
 * up the result and row index that take then reads, so it has to run before the row's first take.
 * On the first row it also fixes a kind for each column and compares both ways of reading. Once
 * m_usable turns false it stays false, and take then declines each cell.
 */
#include "pgrowreader_p.h"

#include <zemexp/data/rowappender_p.h>

#include <QSqlQuery>
#include <QSqlResult>

#include <zemexp/import/libpqclient_p.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace zemexp {

namespace {

// Server type oids (pg_type.dat), of the types read here.
constexpr Oid int8oid = 20;
constexpr Oid int2oid = 21;
constexpr Oid int4oid = 23;
constexpr Oid textoid = 25;
constexpr Oid float4oid = 700;
constexpr Oid float8oid = 701;
constexpr Oid bpcharoid = 1042;
constexpr Oid varcharoid = 1043;

// The driver's handle is a QVariant wrapping the pointer, so the cast is valid only after the type
// name matches; either spelling of the same type is accepted. The pointer is borrowed: nothing
// here clears the result.
PGresult* resultof(const QSqlQuery& query)
{
    const QSqlResult* r = query.result();
    const QVariant v = r ? r->handle() : QVariant();
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGresult*") != 0 && qstrcmp(v.typeName(), "pg_result*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(v.constData());
}

} // namespace

pgrowreader::pgrowreader(pg_conn* connection, std::vector<int> fields) : m_fields(std::move(fields))
{
    // The driver decodes texts as UTF-8 only when the connection speaks it.
    m_usable = connection && qstrcmp(libpq().encodingname(libpq().clientencoding(connection)), "UTF8") == 0;
}

// Kinds are chosen once and kept for the later rows. A pair that does not match, such as an int4
// field for a text column, stays none and goes to the caller.
void pgrowreader::prepare(pg_result* result, rowappender& append)
{
    m_kinds.assign(m_fields.size(), kind::none);
    for (size_t c = 0; c < m_fields.size(); ++c) {
        const Oid type = libpq().ftype(result, m_fields[c]);
        if (append.type(static_cast<int>(c)) == columntype::number) {
            if (type == int2oid || type == int4oid || type == int8oid)
                m_kinds[c] = kind::whole;
            else if (type == float4oid || type == float8oid)
                m_kinds[c] = kind::real;
        } else if (type == textoid || type == varcharoid || type == bpcharoid) {
            m_kinds[c] = kind::text;
        }
    }
}

void pgrowreader::startrow(const QSqlQuery& query, rowappender& append)
{
    // Cleared before any return below, so that take cannot read through the preceding row's
    // pointer.
    m_result = nullptr;
    if (!m_usable)
        return;
    PGresult* result = resultof(query);
    // Forward only, the driver holds one row at a time; else the current row of the whole result.
    m_row = query.isForwardOnly() ? 0 : query.at();
    // A query not positioned on a row reports a negative index, which would be out of range for
    // libpq.
    if (!result || m_row < 0 || m_row >= libpq().ntuples(result)) {
        m_usable = false;
        return;
    }
    m_result = result;
    if (!m_prepared) {
        m_prepared = true;
        prepare(result, append);
        m_usable = agrees(query);
        if (!m_usable)
            m_result = nullptr;
    }
}

// The first row read both ways must give the same values, or the driver reads differently from
// what is assumed here.
bool pgrowreader::agrees(const QSqlQuery& query) const
{
    for (size_t c = 0; c < m_fields.size(); ++c) {
        if (m_kinds[c] == kind::none)
            continue;
        const int f = m_fields[c];
        const QVariant v = query.value(f);
        if (libpq().getisnull(m_result, m_row, f)) {
            if (!v.isNull())
                return false;
            continue;
        }
        const char* p = libpq().getvalue(m_result, m_row, f);
        const int n = libpq().getlength(m_result, m_row, f);
        if (m_kinds[c] == kind::text) {
            if (v.typeId() != QMetaType::QString || v.toString() != QString::fromUtf8(p, n))
                return false;
            continue;
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(p, p + n, d);
        bool ok = false;
        const double want = v.toDouble(&ok);
        // Text that does not parse whole to a finite number, such as NaN, is not compared, because
        // take declines it too.
        if (ec == std::errc() && end == p + n && std::isfinite(d) && (!ok || want != d))
            return false;
    }
    return true;
}

bool pgrowreader::take(int c, rowappender& append)
{
    if (!m_result)
        return false;
    const auto k = m_kinds[static_cast<size_t>(c)];
    if (k == kind::none)
        return false;
    const int f = m_fields[static_cast<size_t>(c)];
    if (libpq().getisnull(m_result, m_row, f)) {
        append.null(c);
        return true;
    }
    const char* p = libpq().getvalue(m_result, m_row, f);
    const int n = libpq().getlength(m_result, m_row, f);
    if (k == kind::text) {
        // ASCII bytes are already valid UTF-8, so they need no decoding into a QString.
        if (rowappender::isascii(p, static_cast<size_t>(n)))
            return append.ascii(c, p, static_cast<size_t>(n));
        return append.text(c, QString::fromUtf8(p, n));
    }
    double d = 0;
    if (k == kind::whole) {
        // The digits must be used up entirely before anything is appended. Conversion to double is
        // exact up to 2^53; beyond it 9007199254740993 becomes 9007199254740992.
        long long whole = 0;
        const auto [end, ec] = std::from_chars(p, p + n, whole);
        if (ec != std::errc() || end != p + n)
            return false;
        d = static_cast<double>(whole);
    } else {
        const auto [end, ec] = std::from_chars(p, p + n, d);
        if (ec != std::errc() || end != p + n || !std::isfinite(d))
            return false;
    }
    append.number(c, d);
    return true;
}

} // namespace zemexp

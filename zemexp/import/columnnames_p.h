#pragma once

#include <zemexp/data/rowappender_p.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace zemexp {

/// The column names of the rows an import fills, for finding the column of a key given as UTF-8
/// bytes (an imported table's keys). An exact match wins over one that ignores ASCII case; rows usually give their keys
/// in one order, so the column after the previous key's is tried first.
class columnnames {
public:
    explicit columnnames(const rowappender& rows)
    {
        for (int c = 0; c < rows.columncount(); ++c) {
            m_exact.push_back(rows.column(c).name.toUtf8());
            m_lower.push_back(m_exact.back().toLower());
        }
    }

    [[nodiscard]] int size() const { return static_cast<int>(m_exact.size()); }
    /// The name of the 0-based column `c`, as UTF-8.
    [[nodiscard]] const QByteArray& name(int c) const { return m_exact[static_cast<size_t>(c)]; }

    /// The 0-based column named by the `n` bytes at `p`, or -1. `previous` is the previous key's
    /// column in the same row, or -1.
    [[nodiscard]] int find(const char* p, size_t n, int previous) const
    {
        if (m_exact.empty())
            return -1;
        const size_t guess = static_cast<size_t>(previous + 1) % m_exact.size();
        if (previous >= 0 && same(m_exact[guess], p, n))
            return static_cast<int>(guess);
        for (size_t c = 0; c < m_exact.size(); ++c) {
            if (same(m_exact[c], p, n))
                return static_cast<int>(c);
        }
        for (size_t c = 0; c < m_lower.size(); ++c) {
            const QByteArray& name = m_lower[c];
            if (static_cast<size_t>(name.size()) != n)
                continue;
            bool equal = true;
            for (size_t i = 0; i < n && equal; ++i)
                equal = lower(p[i]) == name[static_cast<qsizetype>(i)];
            if (equal)
                return static_cast<int>(c);
        }
        return -1;
    }

private:
    static bool same(const QByteArray& name, const char* p, size_t n)
    {
        return static_cast<size_t>(name.size()) == n && std::memcmp(name.constData(), p, n) == 0;
    }
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    std::vector<QByteArray> m_exact;
    std::vector<QByteArray> m_lower; // ASCII lower case
};

} // namespace zemexp

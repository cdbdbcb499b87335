#pragma once

#include <vector>

class QSqlQuery;
struct pg_conn;
struct pg_result;

namespace zemexp {

class rowappender;

/// Reads PostgreSQL rows straight from libpq's result for the columns whose server type maps
/// plainly onto the store's (whole and real numbers into number columns, texts into text columns):
/// the values QSqlQuery::value gives, without a QVariant and a QString per cell. Only the usual
/// value takes this way; anything else (null aside) is left to the caller's QVariant path, which
/// words the faults. It checks itself against QSqlQuery on the first row and stands aside on any
/// difference.
class pgrowreader {
public:
    /// `fields[c]` is the query's field of the store's 0-based column c. `connection` may be null
    /// (then nothing is read natively).
    pgrowreader(pg_conn* connection, std::vector<int> fields);

    /// To be called after each successful `next()`, before `take`.
    void startrow(const QSqlQuery& query, rowappender& append);
    /// Appends column c's value of the current row if this reader can; false leaves it to the caller.
    bool take(int c, rowappender& append);

private:
    enum class kind { none, whole, real, text };
    void prepare(pg_result* result, rowappender& append);
    [[nodiscard]] bool agrees(const QSqlQuery& query) const;

    bool m_usable = false;
    bool m_prepared = false;
    std::vector<int> m_fields;
    std::vector<kind> m_kinds;
    pg_result* m_result = nullptr;
    int m_row = 0;
};

} // namespace zemexp

#pragma once

#include <zemexp/data/tabledefinition.h>
#include <zemexp/zemexp_export.h>

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zemexp {

/// A parsed search expression of the data store: comparisons of a column with a literal,
/// combined with `and`, `or`, `not` and parentheses, e.g. `node = 12 and classname = 'u_orders'`.
/// It is only ever interpreted, never evaluated as code.
class ZEMEXP_EXPORT dsexpression {
public:
    enum class op { eq, ne, lt, le, gt, ge };

    /// Resolves a column name to its 0-based index and type; nullopt when there is no such column.
    using columnresolver = std::function<std::optional<std::pair<int, columntype>>(const QString&)>;
    /// Reads the value of a column of the row being tested: a double, a QString, or null.
    using valuereader = std::function<QVariant(int column)>;

    /// Parses `as_expression`; nullopt (with a reason in `error`) when it is not well formed, names an
    /// unknown column or compares a column with a literal of the other type.
    static std::optional<dsexpression> of_parse(const QString& as_expression, const columnresolver& columns,
                                                QString* error = nullptr);

    /// True when the row read through `value` satisfies the expression. Null never compares true.
    [[nodiscard]] bool of_matches(const valuereader& value) const;

    /// When the whole expression is `column = literal`, that column and literal (for index look-ups).
    [[nodiscard]] std::optional<std::pair<int, QVariant>> of_simpleequality() const;

    struct node {
        enum class kind { compare, conj, disj, negate } k = kind::compare;
        int column = -1;
        op oper = op::eq;
        QVariant literal;
        std::unique_ptr<node> left;
        std::unique_ptr<node> right;
    };

    dsexpression(dsexpression&&) noexcept = default;
    dsexpression& operator=(dsexpression&&) noexcept = default;
    ~dsexpression();

private:
    explicit dsexpression(std::unique_ptr<node> root);
    std::unique_ptr<node> m_root;
};

} // namespace zemexp

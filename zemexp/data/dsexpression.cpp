/*
 * Turns a filter text into a tree of comparisons and evaluates that tree against values fetched
 * through a callback. A recursive-descent parser does the first half, with one method per
 * precedence level: "or" binds loosest, then "and", then "not" and parentheses, then a single
 * comparison. Column names are resolved and literal types checked while parsing, so evaluation
 * works with column numbers alone. A parse failure travels up as a null node, with its reason kept
 * in the parser.
 */
#include "dsexpression_p.h"

#include <cmath>

namespace zemexp {

namespace {

// Deep or long expressions are refused rather than recursed into without bound.
constexpr int maxdepth = 64;
// Chains of "and" or "or" are parsed in a loop, so the nesting limit does not see them. Their tree
// leans left and evaluate() descends it link by link; the term count bounds that recursion.
constexpr int maxterms = 256;

// Holds references to the text and the resolver, so it must not outlive the call that supplied
// them. Each parse method starts at m_pos and leaves it behind what it consumed.
class parser {
public:
    parser(const QString& text, const dsexpression::columnresolver& columns) : m_s(text), m_columns(columns) {}

    std::unique_ptr<dsexpression::node> parse()
    {
        auto n = parseor(0);
        skipblanks();
        // A complete expression may still be followed by leftovers: "a = 1 )" stops at the
        // parenthesis and is refused. Reported positions count from 1.
        if (n && m_pos != m_s.size())
            return fail(QStringLiteral("unexpected text at position %1").arg(m_pos + 1));
        return n;
    }

    QString error;

private:
    using nodeptr = std::unique_ptr<dsexpression::node>;

    nodeptr fail(const QString& why)
    {
        // The first reason is kept, so a later failure cannot overwrite it.
        if (error.isEmpty())
            error = why;
        return nullptr;
    }

    void skipblanks()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }

    // Consumes the word only on a match; otherwise just the blanks before it are skipped, and the
    // caller can try something else at the same place.
    bool keyword(QLatin1String word)
    {
        skipblanks();
        const auto n = word.size();
        if (m_pos + n > m_s.size() || m_s.mid(m_pos, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // A keyword must not run on into a longer name ("order" is not "or").
        if (m_pos + n < m_s.size() && (m_s[m_pos + n].isLetterOrNumber() || m_s[m_pos + n] == u'_'))
            return false;
        m_pos += n;
        return true;
    }

    static nodeptr join(dsexpression::node::kind k, nodeptr l, nodeptr r)
    {
        auto n = std::make_unique<dsexpression::node>();
        n->k = k;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    nodeptr parseor(int depth)
    {
        auto l = parseand(depth);
        // Since each operand is a whole "and" chain, "a = 1 or b = 2 and c = 3" becomes a = 1 or
        // (b = 2 and c = 3). Each further "or" takes the tree so far as its left side.
        while (l && keyword(QLatin1String("or"))) {
            auto r = parseand(depth);
            if (!r)
                return nullptr;
            l = join(dsexpression::node::kind::disj, std::move(l), std::move(r));
        }
        return l;
    }

    nodeptr parseand(int depth)
    {
        auto l = parseunary(depth);
        while (l && keyword(QLatin1String("and"))) {
            auto r = parseunary(depth);
            if (!r)
                return nullptr;
            l = join(dsexpression::node::kind::conj, std::move(l), std::move(r));
        }
        return l;
    }

    nodeptr parseunary(int depth)
    {
        // The depth starts at 0 and grows with each "not" or parenthesis: 64 nested parentheses
        // pass, and the 65th is refused.
        if (depth > maxdepth)
            return fail(QStringLiteral("expression nested too deeply"));
        // The operand is another unary, not an "and" chain, so "not a = 1 and b = 2" negates only
        // the first comparison.
        if (keyword(QLatin1String("not"))) {
            auto inner = parseunary(depth + 1);
            if (!inner)
                return nullptr;
            return join(dsexpression::node::kind::negate, std::move(inner), nullptr);
        }
        skipblanks();
        if (m_pos < m_s.size() && m_s[m_pos] == u'(') {
            ++m_pos;
            auto inner = parseor(depth + 1);
            skipblanks();
            if (!inner)
                return nullptr;
            if (m_pos >= m_s.size() || m_s[m_pos] != u')')
                return fail(QStringLiteral("missing closing parenthesis"));
            ++m_pos;
            // Parentheses leave no node of their own; they show only in the shape of the tree.
            return inner;
        }
        return parsecompare();
    }

    nodeptr parsecompare()
    {
        if (++m_terms > maxterms)
            return fail(QStringLiteral("expression has too many terms"));
        skipblanks();
        const auto start = m_pos;
        while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
            ++m_pos;
        // At the end of the text m_pos equals start, so the first test also keeps m_s[start]
        // within bounds.
        if (m_pos == start || m_s[start].isDigit())
            return fail(QStringLiteral("column name expected at position %1").arg(start + 1));
        const QString name = m_s.mid(start, m_pos - start);
        const auto col = m_columns(name);
        if (!col)
            return fail(QStringLiteral("unknown column '%1'").arg(name));

        skipblanks();
        dsexpression::op oper{};
        if (!parseop(oper))
            return fail(QStringLiteral("comparison operator expected at position %1").arg(m_pos + 1));
        skipblanks();
        QVariant literal;
        if (!parseliteral(literal))
            return fail(QStringLiteral("literal expected at position %1").arg(m_pos + 1));
        const bool isnumber = literal.typeId() == QMetaType::Double;
        // A number column takes only an unquoted number and other columns only quoted text, so "id
        // = '5'" is refused here for a numeric id. compare() relies on this when it picks the
        // comparison by the literal's type.
        if (isnumber != (col->second == columntype::number))
            return fail(QStringLiteral("column '%1' compared with a value of another type").arg(name));

        auto n = std::make_unique<dsexpression::node>();
        n->column = col->first;
        n->oper = oper;
        n->literal = std::move(literal);
        return n;
    }

    bool parseop(dsexpression::op& oper)
    {
        const auto rest = [&](int n) { return m_s.mid(m_pos, n); };
        struct entry {
            const char* text;
            dsexpression::op o;
        };
        // The two-character operators must come first: otherwise "<=" would match "<" and leave
        // "=" where the literal is expected.
        static constexpr entry ops[] = {{"<>", dsexpression::op::ne}, {"!=", dsexpression::op::ne},
                                        {"<=", dsexpression::op::le}, {">=", dsexpression::op::ge},
                                        {"=", dsexpression::op::eq},  {"<", dsexpression::op::lt},
                                        {">", dsexpression::op::gt}};
        for (const auto& e : ops) {
            const auto len = static_cast<int>(qstrlen(e.text));
            if (rest(len) == QLatin1String(e.text)) {
                m_pos += len;
                oper = e.o;
                return true;
            }
        }
        return false;
    }

    // Yields a QString for quoted text and a double for a number; the caller tells them apart by
    // that type. Either quote character may open a text, and the same one must close it: 'it''s'
    // gives it's, and a text left open fails.
    bool parseliteral(QVariant& out)
    {
        if (m_pos >= m_s.size())
            return false;
        const QChar c = m_s[m_pos];
        if (c == u'\'' || c == u'"') {
            QString text;
            ++m_pos;
            while (m_pos < m_s.size()) {
                const QChar ch = m_s[m_pos++];
                if (ch == c) {
                    // A doubled quote stands for the quote itself.
                    if (m_pos < m_s.size() && m_s[m_pos] == c) {
                        text += c;
                        ++m_pos;
                        continue;
                    }
                    out = text;
                    return true;
                }
                text += ch;
            }
            return false;
        }
        const auto start = m_pos;
        if (m_s[m_pos] == u'-' || m_s[m_pos] == u'+')
            ++m_pos;
        while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == u'.'))
            ++m_pos;
        bool ok = false;
        const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out = v;
        return true;
    }

    const QString& m_s;
    const dsexpression::columnresolver& m_columns;
    qsizetype m_pos = 0;
    int m_terms = 0;
};

bool compare(const QVariant& value, dsexpression::op oper, const QVariant& literal)
{
    // A null value fails each operator, "<>" included. A "not" above turns that into a match: for
    // a null column "a <> 1" is false while "not a = 1" is true.
    if (value.isNull())
        return false;
    int c = 0;
    if (literal.typeId() == QMetaType::Double) {
        const double a = value.toDouble();
        const double b = literal.toDouble();
        c = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        // Text is ordered by character code, not by locale, so "Z" sorts before "a".
        c = QString::compare(value.toString(), literal.toString(), Qt::CaseSensitive);
    }
    switch (oper) {
    case dsexpression::op::eq: return c == 0;
    case dsexpression::op::ne: return c != 0;
    case dsexpression::op::lt: return c < 0;
    case dsexpression::op::le: return c <= 0;
    case dsexpression::op::gt: return c > 0;
    case dsexpression::op::ge: return c >= 0;
    }
    return false;
}

// Walks the tree recursively. "and" and "or" stop at the first side that decides, so the reader
// may not be asked for every column; a negation has only a left child.
bool evaluate(const dsexpression::node& n, const dsexpression::valuereader& value)
{
    using kind = dsexpression::node::kind;
    switch (n.k) {
    case kind::compare: return compare(value(n.column), n.oper, n.literal);
    case kind::conj: return evaluate(*n.left, value) && evaluate(*n.right, value);
    case kind::disj: return evaluate(*n.left, value) || evaluate(*n.right, value);
    case kind::negate: return !evaluate(*n.left, value);
    }
    return false;
}

} // namespace

dsexpression::dsexpression(std::unique_ptr<node> root) : m_root(std::move(root)) {}
dsexpression::~dsexpression() = default;

std::optional<dsexpression> dsexpression::of_parse(const QString& as_expression, const columnresolver& columns,
                                                   QString* error)
{
    parser p(as_expression, columns);
    auto root = p.parse();
    if (!root) {
        // Written only on failure, so a successful parse leaves the caller's string as it was.
        if (error)
            *error = p.error.isEmpty() ? QStringLiteral("empty expression") : p.error;
        return std::nullopt;
    }
    return dsexpression(std::move(root));
}

bool dsexpression::of_matches(const valuereader& value) const
{
    // Without a tree nothing matches, rather than everything.
    return m_root && evaluate(*m_root, value);
}

// Gives column and literal when the whole expression is one "=" comparison. "(id = 5)" qualifies
// too, as parentheses add no node, while "id = 5 and x = 1" has a conjunction at its root and
// gives nullopt.
std::optional<std::pair<int, QVariant>> dsexpression::of_simpleequality() const
{
    if (!m_root || m_root->k != node::kind::compare || m_root->oper != op::eq)
        return std::nullopt;
    return std::make_pair(m_root->column, m_root->literal);
}

} // namespace zemexp

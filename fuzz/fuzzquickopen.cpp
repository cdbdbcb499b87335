// The quick-open matcher and index against a plain model of what they promise.

#include "fuzzlogic.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/quickopen/fuzzymatcher_p.h>
#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/framework/treemodel_p.h>

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zemexp::fuzz {

namespace {

constexpr int maxitems = 300;
constexpr int limit = 8;
constexpr qsizetype maxtyped = 64; // keys typed one by one before the rest of the query at once

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// Whether `query` (already normalised) is a subsequence of the folded text.
bool subsequence(const std::u16string& query, const std::u16string& text)
{
    size_t k = 0;
    for (const char16_t c : text) {
        if (k < query.size() && fuzzymatcher::of_fold(c) == query[k])
            ++k;
    }
    return k == query.size();
}

// The canonical form as documented, from the full decomposition: a character whose
// decomposition is one character and combining marks counts as that character; a combining mark
// after another character is left out. Case is kept; the label's first maxlabel units are read.
std::u16string canonicalunits(QStringView s)
{
    std::u16string out;
    const qsizetype n = std::min<qsizetype>(s.size(), fuzzymatcher::maxlabel);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (i > 0 && !c.isSurrogate() && c.category() == QChar::Mark_NonSpacing)
            continue;
        char16_t base = c.unicode();
        if (!c.isSurrogate()) {
            const QString d = QString(c).normalized(QString::NormalizationForm_D);
            bool marks = !d.isEmpty() && !d[0].isSurrogate();
            for (qsizetype k = 1; k < d.size() && marks; ++k)
                marks = d[k].category() == QChar::Mark_NonSpacing;
            if (marks)
                base = d[0].unicode();
        }
        out.push_back(base);
    }
    return out;
}

struct tree {
    treemodel model;
    std::vector<int> parent; // by item, 0 for the top level
};

} // namespace

QString checkquickopen(const QByteArray& bytes)
{
    const auto n = static_cast<qsizetype>(bytes.size() / 2);
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), n);
    QStringList lines = text.split(QChar(u'\n'));
    const QString query = lines.takeFirst();

    // Depth from the first unit: 0 top level, d a child of the latest item at depth d - 1.
    tree t;
    treenodes nodes;
    std::vector<int> latest; // item index per depth
    for (const QString& line : lines) {
        if (nodes.size() >= maxitems)
            break;
        const int depth = line.isEmpty() ? 0 : std::min<int>(line[0].unicode() % 4, static_cast<int>(latest.size()));
        const int parent = depth == 0 ? -1 : latest[static_cast<size_t>(depth - 1)];
        latest.resize(static_cast<size_t>(depth));
        latest.push_back(nodes.size());
        nodes.append(parent, line.mid(1), 0, 0, 0, true);
    }
    t.model.of_fill(std::move(nodes));
    const int count = t.model.of_count();

    // Labels may end with the edit marker, as the explorer's do.
    quickopenindex typed(&t.model);
    typed.of_setmarker(n_explorer::marker);
    for (qsizetype k = 1; k < std::min(query.size(), maxtyped); ++k)
        (void)typed.of_search(QStringView(query).left(k), limit);
    const std::vector<quickopenmatch> got = typed.of_search(query, limit);
    quickopenindex fresh(&t.model);
    fresh.of_setmarker(n_explorer::marker);
    const std::vector<quickopenmatch> once = fresh.of_search(query, limit);

    // The plain model: label only, or path (ancestors, outermost first) and label.
    const fuzzymatcher& mt = fresh.of_matcher();
    const std::u16string& qn = mt.of_query();
    std::vector<char> bylabel(static_cast<size_t>(count) + 1, 0), bypath(static_cast<size_t>(count) + 1, 0);
    qsizetype labelcount = 0, pathcount = 0;
    for (int item = 1; item <= count && !qn.empty(); ++item) {
        std::u16string all;
        // Every label, an ancestor's too, is matched on its first maxlabel characters.
        for (const QString& part : fresh.of_pathparts(item))
            all += canonicalunits(part);
        const std::u16string own = canonicalunits(fresh.of_label(item));
        bylabel[static_cast<size_t>(item)] = subsequence(qn, own);
        bypath[static_cast<size_t>(item)] = !bylabel[static_cast<size_t>(item)] && subsequence(qn, all + own);
        labelcount += bylabel[static_cast<size_t>(item)];
        pathcount += bypath[static_cast<size_t>(item)];
    }

    if (got.size() != once.size())
        return q("typed key by key: %1 results, at once: %2").arg(got.size()).arg(once.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].item != once[i].item || got[i].score != once[i].score)
            return q("result %1 differs: item %2 typed, %3 at once").arg(i).arg(got[i].item).arg(once[i].item);
    }
    if (typed.of_matchcount() != fresh.of_matchcount())
        return q("typed key by key: %1 matches, at once: %2").arg(typed.of_matchcount()).arg(fresh.of_matchcount());
    const qsizetype expected = labelcount + (fresh.of_pathcounted() ? pathcount : 0);
    if (fresh.of_matchcount() != expected)
        return q("%1 matches counted, the plain test finds %2 by label and %3 by path")
            .arg(fresh.of_matchcount())
            .arg(labelcount)
            .arg(pathcount);
    if (!fresh.of_pathcounted() && labelcount < limit)
        return q("path matches were not counted although the labels leave room");
    if (static_cast<qsizetype>(once.size()) != std::min<qsizetype>(limit, labelcount + pathcount))
        return q("%1 results of %2 matches").arg(once.size()).arg(labelcount + pathcount);

    bool pathseen = false;
    for (size_t i = 0; i < once.size(); ++i) {
        const quickopenmatch& r = once[i];
        if (r.item < 1 || r.item > count)
            return q("result %1 names item %2 of %3").arg(i).arg(r.item).arg(count);
        if (r.inlabel ? !bylabel[static_cast<size_t>(r.item)] : !bypath[static_cast<size_t>(r.item)])
            return q("item %1 is no %2 match").arg(r.item).arg(r.inlabel ? q("label") : q("path"));
        if (r.inlabel && pathseen)
            return q("a label match ranks after a path match");
        pathseen = pathseen || !r.inlabel;
        if (i > 0) {
            const quickopenmatch& p = once[i - 1];
            if (p.inlabel == r.inlabel &&
                (p.score < r.score ||
                 (p.score == r.score && (p.pathlen > r.pathlen || (p.pathlen == r.pathlen && p.rank >= r.rank)))))
                return q("results %1 and %2 are out of order").arg(i - 1).arg(i);
        }
        const QStringView label = fresh.of_label(r.item);
        const int from = r.inlabel ? 0 : r.pathconsumed;
        const std::vector<int> at = fresh.of_highlight(r);
        if (static_cast<int>(at.size()) != mt.of_length() - from)
            return q("item %1: %2 highlighted characters for %3 query characters")
                .arg(r.item)
                .arg(at.size())
                .arg(mt.of_length() - from);
        for (size_t k = 0; k < at.size(); ++k) {
            if (at[k] < 0 || at[k] >= label.size() || (k > 0 && at[k] <= at[k - 1]))
                return q("item %1: highlight position %2 is out of place").arg(r.item).arg(at[k]);
            if (at[k] > 0 && !label[at[k]].isSurrogate() && label[at[k]].category() == QChar::Mark_NonSpacing)
                return q("item %1: the highlight at %2 is a mark").arg(r.item).arg(at[k]);
            if (fuzzymatcher::of_fold(canonicalunits(label.mid(at[k], 1))[0]) != qn[static_cast<size_t>(from) + k])
                return q("item %1: the highlighted character at %2 is not the query's").arg(r.item).arg(at[k]);
        }
        const std::u16string canon = canonicalunits(label);
        const char16_t first = canon.empty() ? char16_t(0) : fuzzymatcher::of_fold(canon[0]);
        if (std::u16string units; fuzzymatcher::of_canonical(label, units)) {
            const std::vector<std::uint8_t> bytes(units.begin(), units.end());
            const int bound = mt.of_boundascii(bytes.data(), static_cast<qsizetype>(bytes.size()), from);
            if (r.score > bound)
                return q("item %1 scores %2 above its ASCII bound %3").arg(r.item).arg(r.score).arg(bound);
        }
        if (r.score > mt.of_bound(first, from))
            return q("item %1 scores %2 above its bound %3").arg(r.item).arg(r.score).arg(mt.of_bound(first, from));
    }
    // The index's subsequence test for ASCII labels (sixteen characters at a time) takes as many of
    // the query's characters as the general one, from every position.
    for (int item = 1; item <= count; ++item) {
        std::u16string canon;
        if (!fuzzymatcher::of_canonical(fresh.of_label(item), canon))
            continue;
        const std::vector<std::uint8_t> bytes(canon.begin(), canon.end());
        for (int from = 0; from <= mt.of_length(); ++from) {
            const int fast = mt.of_consumeascii(bytes.data(), static_cast<qsizetype>(bytes.size()), from);
            if (fast != mt.of_consume(fresh.of_label(item), from))
                return q("item %1 from %2: the ASCII test takes %3, the general one %4")
                    .arg(item)
                    .arg(from)
                    .arg(fast)
                    .arg(mt.of_consume(fresh.of_label(item), from));
        }
    }
    // The index's fast scorer for ASCII labels agrees with the general one, within its bound.
    for (int item = 1; item <= count; ++item) {
        if (!bylabel[static_cast<size_t>(item)])
            continue;
        std::u16string canon;
        if (!fuzzymatcher::of_canonical(fresh.of_label(item), canon))
            continue;
        const std::vector<std::uint8_t> bytes(canon.begin(), canon.end());
        const auto n = static_cast<qsizetype>(bytes.size());
        const int fast = mt.of_scoreascii(bytes.data(), n, 0);
        if (fast != mt.of_score(fresh.of_label(item), 0))
            return q("item %1: the ASCII scorer says %2, the general one %3")
                .arg(item)
                .arg(fast)
                .arg(mt.of_score(fresh.of_label(item), 0));
        if (fast > mt.of_boundascii(bytes.data(), n, 0))
            return q("item %1 scores %2 above its ASCII bound %3")
                .arg(item)
                .arg(fast)
                .arg(mt.of_boundascii(bytes.data(), n, 0));
    }
    // Any label match left out ranks no better than the last one shown.
    if (!once.empty() && once.back().inlabel) {
        for (int item = 1; item <= count; ++item) {
            if (!bylabel[static_cast<size_t>(item)] ||
                std::any_of(once.begin(), once.end(), [item](const quickopenmatch& r) { return r.item == item; }))
                continue;
            if (mt.of_score(fresh.of_label(item), 0) > once.back().score)
                return q("item %1 scores above the last result but is left out").arg(item);
        }
    }
    return {};
}

} // namespace zemexp::fuzz

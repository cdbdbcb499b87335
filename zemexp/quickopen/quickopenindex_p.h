#pragma once

#include <zemexp/quickopen/fuzzymatcher_p.h>
#include <zemexp/zemexp_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace zemexp {

class treemodel;

/// One ranked match of a quick-open search.
struct quickopenmatch {
    int item = 0;         ///< the tree model's item number
    bool inlabel = true;  ///< the whole query is in the label; otherwise it needs the path too
    int score = 0;        ///< the label's score (of the part of the query the path left, when not inlabel)
    int pathlen = 0;      ///< length of the path shown beside the label
    int rank = 0;         ///< position in tree order
    int pathconsumed = 0; ///< query characters the path took before the label
};

/// A search index over a tree model's items for the quick-open palette: per item its label's
/// character classes, folded first character, path length and tree position — 12 bytes beside the
/// labels the model already holds — and, between keystrokes, the matches of the last query, so that
/// typing one more character only looks at those (while they are few, with their folded labels side
/// by side, at most about five bytes per node more). Matches by path rank after every label match,
/// so they are only looked for while the label matches do not fill the list.
///
/// An item matches when the query is a subsequence of its label (without the edit marker, when the
/// owner set one), or of its path followed by its label. Label matches come first; then higher score, shorter path, tree
/// order. The index is built on first use and follows the model: a reset drops it, a changed label
/// updates its item.
class ZEMEXP_EXPORT quickopenindex : public QObject {
    Q_OBJECT
public:
    explicit quickopenindex(const treemodel* model, QObject* parent = nullptr);
    ~quickopenindex() override;

    /// The text a label ends with while its module is not in normal mode; it is not matched. None
    /// until the owner, who marks the labels, sets it.
    void of_setmarker(const QString& as_marker);
    [[nodiscard]] bool of_isbuilt() const { return m_built; }
    /// Builds the index now (a search builds it when needed).
    void of_build();
    /// The best `limit` matches of `query`, best first. Empty for an empty query.
    std::vector<quickopenmatch> of_search(QStringView query, int limit);
    /// How many items matched the last search (by label only, when `of_pathcounted` is false).
    [[nodiscard]] qsizetype of_matchcount() const
    {
        const size_t count = m_labelmatches.size() + (m_pathexact ? m_pathmatches.size() : 0);
        return static_cast<qsizetype>(count);
    }
    /// False when the label matches alone filled the list and matches by path were not counted.
    [[nodiscard]] bool of_pathcounted() const { return m_pathexact; }
    /// The matcher of the last search.
    [[nodiscard]] const fuzzymatcher& of_matcher() const { return m_matcher; }
    /// Whether the last search looked only at the previous one's matches.
    [[nodiscard]] bool of_lastnarrowed() const { return m_lastnarrowed; }

    /// Items of the model; 0 while there is none.
    [[nodiscard]] int of_count() const;
    /// The item's label without the edit marker.
    [[nodiscard]] QStringView of_label(int item) const;
    /// The labels of the item's ancestors, outermost first, joined by " › ".
    [[nodiscard]] QString of_path(int item) const;
    /// The ancestors' labels, outermost first.
    [[nodiscard]] QStringList of_pathparts(int item) const;
    /// Up to `limit` items in tree order (parents before children, siblings in order).
    [[nodiscard]] std::vector<int> of_treeorder(int limit) const;
    /// Label positions of the match's highlighted characters.
    [[nodiscard]] std::vector<int> of_highlight(const quickopenmatch& match) const;
    /// Bytes the index holds (arrays and the last search's matches).
    [[nodiscard]] qsizetype of_memory() const;

    static inline const QString separator = QStringLiteral(" \u203A ");

Q_SIGNALS:
    /// The model was refilled: earlier matches name items that may be gone.
    void reset();

private:
    struct entry {
        std::uint32_t mask = 0;
        char16_t first = 0;
        std::uint16_t pathlen = 0;
        void setlabel(QStringView label)
        {
            mask = fuzzymatcher::of_labelmask(label);
            first = label.isEmpty() ? char16_t(0) : fuzzymatcher::of_fold(label[0].unicode());
        }
    };

    class searchpass;

    void drop();
    // Takes the new query; whether it extends the last one, so that its matches are among the last ones.
    bool setquery(QStringView query);
    void forgetmatches();
    void labelchanged(int item);
    [[nodiscard]] QStringView label(int item) const;
    [[nodiscard]] QStringView unmarked(QStringView label) const;
    [[nodiscard]] int throughlen(int item) const;
    int consumedthrough(int item);
    void prefetchlabel(const std::vector<int>& items, size_t i) const;

    QPointer<const treemodel> m_model;
    QString m_marker;
    bool m_built = false;
    std::vector<entry> m_entries;          // by item; entry 0 is the invisible root
    std::vector<int> m_rank;               // by item: position in tree order
    std::vector<std::uint16_t> m_consumed; // by item, during a search: query characters taken down to it
    std::vector<int> m_labelmatches;       // items whose label matched the last query, ascending
    std::vector<int> m_pathmatches; // items that matched it by their path only (or an earlier query's), ascending
    bool m_pathknown = false;       // m_pathmatches holds every path match (else: any item may be one)
    bool m_pathexact = true;        // m_pathmatches is exactly the last query's path matches
    bool m_consumedvalid = false;   // m_consumed belongs to the last query or one it extends
    std::u16string m_text;          // while valid: the label matches' folded labels, in their order
    std::vector<std::uint32_t> m_textends; // where each of them ends in m_text
    bool m_textvalid = false;
    fuzzymatcher m_matcher;
    bool m_lastnarrowed = false;
};

} // namespace zemexp

#pragma once

#include <zemexp/quickopen/fuzzymatcher_p.h>
#include <zemexp/quickopen/parallelparts_p.h>
#include <zemexp/zemexp_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
/// canonical form (ASCII, one byte a character, side by side in item order; a label with other
/// characters is read from the model), character classes, folded first character, path length and
/// tree position, and the label matches of the queries typed on the way to the current one, so that
/// typing one more character looks only at the previous matches and a Backspace finds its answer
/// kept. The broad scans are split across a few threads. Matches by path rank after every label
/// match, so they are only looked for while the label matches do not fill the list.
///
/// An item matches when the query is a subsequence of its label (without the edit marker, when the
/// owner set one), or of its path followed by its label, both read case- and accent-insensitively
/// in their canonical form (see `fuzzymatcher`). Label matches come first; then higher score,
/// shorter path, tree order. The index is built on first use and follows the model: a reset drops
/// it, a changed label updates its item.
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
    [[nodiscard]] qsizetype of_matchcount() const { return m_count; }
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
    /// Label positions of the match's highlighted characters, for the last search's query or the
    /// one `matcher` holds.
    [[nodiscard]] std::vector<int> of_highlight(const quickopenmatch& match) const { return of_highlight(match, m_matcher); }
    [[nodiscard]] std::vector<int> of_highlight(const quickopenmatch& match, const fuzzymatcher& matcher) const;
    /// Bytes the index holds (arrays and the last search's matches).
    [[nodiscard]] qsizetype of_memory() const;

    static inline const QString separator = QStringLiteral(" \u203A ");

Q_SIGNALS:
    /// The model was refilled: earlier matches name items that may be gone.
    void reset();

private:
    struct entry {
        std::uint32_t mask = 0;
        char16_t first = 0; // the canonical form's first character, folded
        std::uint16_t pathlen = 0;
    };
    // The canonical labels of `blocksize` consecutive items, back to back; per item where its
    // text starts, with `wide` set for a label that is not ASCII in its canonical form (no text).
    struct block {
        std::vector<std::uint8_t> text;
        std::vector<std::uint32_t> start; // one per item and one at the end
    };
    static constexpr int blockbits = 14;
    static constexpr int blocksize = 1 << blockbits;
    static constexpr std::uint32_t wide = 0x80000000u;
    // The label matches of one query on the way to the current one, and its answer.
    struct level {
        std::u16string query;
        // One bit per item (bit `item % 64` of word `item / 64`): a broad query's matches cost an
        // eighth of a byte per node, written in place by the scan's parts, not joined lists.
        std::vector<std::uint64_t> labels;
        qsizetype labelcount = 0;
        std::vector<quickopenmatch> result;
        int limit = -1;
        qsizetype count = 0;
        bool pathcounted = true;
    };

    class searchpass;

    void drop();
    void buildblock(int b, std::vector<std::uint16_t>& lengths);
    void forgetmatches();
    void labelchanged(int item);
    [[nodiscard]] QStringView label(int item) const;
    [[nodiscard]] QStringView unmarked(QStringView label) const;
    [[nodiscard]] int throughlen(int item) const;
    // Inline, as the text lookup below: an exported class's out-of-line members are called through
    // the symbol table, once per item a search reads.
    [[nodiscard]] int rankof(int item) const { return m_rank.empty() ? item - 1 : m_rank[static_cast<size_t>(item)]; }
    int consumedthrough(int item);
    [[nodiscard]] std::atomic_ref<std::uint16_t> consumedat(int item)
    {
        return std::atomic_ref<std::uint16_t>(m_consumed[static_cast<size_t>(item)]);
    }
    // The level the query can start from: the longest whose query begins it; null for none.
    [[nodiscard]] const level* baselevel(const std::u16string& query) const;
    void keeplevel(level&& next);
    // parallelparts::run, on this thread alone for one part.
    void runparts(int count, const std::function<void(int)>& part);
    // Where the item's canonical text lies; false for a wide label.
    [[nodiscard]] bool text(int item, const std::uint8_t*& at, qsizetype& length) const
    {
        const block& b = m_blocks[static_cast<size_t>(item - 1) >> blockbits];
        const size_t i = static_cast<size_t>(item - 1) & (blocksize - 1);
        const std::uint32_t from = b.start[i];
        if ((from & wide) != 0)
            return false;
        at = b.text.data() + from;
        length = static_cast<qsizetype>((b.start[i + 1] & ~wide) - from);
        return true;
    }

    QPointer<const treemodel> m_model;
    QString m_marker;
    bool m_built = false;
    std::vector<entry> m_entries;             // by item; entry 0 is the invisible root
    std::vector<int> m_rank;                  // by item: position in tree order; none when that is item - 1
    std::vector<block> m_blocks;              // item i is in block (i - 1) >> blockbits
    std::vector<level> m_levels;              // each one's query begins the next one's
    std::vector<std::uint16_t> m_consumed;    // by item, during a search: query characters taken down to it
    std::vector<std::uint64_t> m_pathmatches; // a bit per item that matched m_pathquery by its path only (or a superset)
    qsizetype m_pathcount = 0;                // bits set in m_pathmatches
    std::u16string m_pathquery;               // the query m_pathmatches and m_consumed belong to
    bool m_pathknown = false;                 // m_pathmatches holds every path match (else: any item may be one)
    bool m_pathexact = true;                  // m_pathmatches is exactly the last query's path matches
    bool m_consumedvalid = false;             // m_consumed belongs to m_pathquery or a query it extends
    qsizetype m_count = 0;
    fuzzymatcher m_matcher;
    bool m_lastnarrowed = false;
    std::unique_ptr<parallelparts> m_parts;
};

} // namespace zemexp

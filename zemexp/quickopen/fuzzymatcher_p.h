#pragma once

#include <zemexp/zemexp_export.h>

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zemexp {

/// Case- and accent-insensitive subsequence ("fuzzy") matching of one query against labels, with a
/// score that rewards a match at the start of the label or of a word and contiguous runs.
///
/// Both sides are read in their canonical form: a precomposed character counts as its base letter
/// ("é" as "e"), and a combining mark after another character is left out, so "école" is found by
/// "ecole" and "école" whether its accent is precomposed or not. Scores and word starts are those
/// of the canonical form; highlighted positions are the label's own.
///
/// The query is normalised once: composed (NFC), read in its canonical form, case-folded, with
/// blanks, control characters and unpaired surrogates removed, and cut to `maxquery` characters, so
/// any text the user types gives a bounded, sensible search.
class ZEMEXP_EXPORT fuzzymatcher {
public:
    /// Query characters beyond this are ignored: no label a user scans is that long.
    static constexpr int maxquery = 256;
    /// Labels longer than this are matched on their first `maxlabel` characters.
    static constexpr int maxlabel = 4096;

    // Score of one matched character, and its bonuses.
    static constexpr int charscore = 16;
    static constexpr int firstbonus = 40;       ///< the label's first character
    static constexpr int wordbonus = 16;        ///< the first character of a word
    static constexpr int consecutivebonus = 16; ///< right after the previous matched character
    static constexpr int gappenalty = 1;        ///< per label character skipped between two matches

    explicit fuzzymatcher(QStringView query = {});

    /// The normalised query, folded.
    [[nodiscard]] const std::u16string& of_query() const { return m_query; }
    [[nodiscard]] int of_length() const { return static_cast<int>(m_query.size()); }
    [[nodiscard]] bool of_isempty() const { return m_query.empty(); }
    /// The character-class bits of the whole query (see `of_labelmask`).
    [[nodiscard]] std::uint32_t of_mask() const { return m_mask; }
    /// The class bit of query character `i`.
    [[nodiscard]] std::uint32_t of_bit(int i) const { return classbit(m_query[static_cast<size_t>(i)]); }
    /// True when a label's mask alone tells whether it holds query character `i` (letters).
    [[nodiscard]] bool of_exact(int i) const { return isexact(m_query[static_cast<size_t>(i)]); }

    /// How far the query advances, from character `from`, when `label` is read left to right,
    /// taking each query character at its first occurrence (so: `of_length()` when the rest of the
    /// query is a subsequence of the label).
    [[nodiscard]] int of_consume(QStringView label, int from = 0) const;
    /// The same for a label whose canonical form is plain ASCII, given as that form (not folded).
    [[nodiscard]] int of_consumeascii(const std::uint8_t* text, qsizetype n, int from = 0) const;
    /// The best score of the query from character `from` as a subsequence of `label`; −1 when it is
    /// not one. `positions`, when given, receives the label positions of the best match.
    [[nodiscard]] int of_score(QStringView label, int from = 0, std::vector<int>* positions = nullptr) const;
    /// A bound on `of_scoreascii` of the same label, closer than `of_bound`: a query character earns
    /// its bonus only where it starts a word or follows the character before it.
    [[nodiscard]] int of_boundascii(const std::uint8_t* text, qsizetype n, int from = 0) const;
    /// `of_score` of a label whose canonical form is plain ASCII, given as that form; no positions.
    [[nodiscard]] int of_scoreascii(const std::uint8_t* text, qsizetype n, int from = 0) const;
    /// The highest score the query from `from` can reach on a label whose folded first character is
    /// `first`; no label scores more.
    [[nodiscard]] int of_bound(char16_t first, int from = 0) const
    {
        // Inline: a search asks it for nearly every match, and a call into the library costs more.
        const int rest = of_length() - std::max(from, 0);
        if (rest <= 0)
            return 0;
        const int head = charscore + (first == m_query[static_cast<size_t>(from)] ? firstbonus : wordbonus);
        return head + (rest - 1) * (charscore + std::max(consecutivebonus, wordbonus));
    }

    /// The normalised, folded form of `query`.
    [[nodiscard]] static std::u16string of_normalize(QStringView query);
    /// One UTF-16 unit, case-folded.
    [[nodiscard]] static char16_t of_fold(char16_t c) { return c < 0x80 ? foldascii(c) : foldslow(c); }
    /// The canonical form of a label's first `maxlabel` characters (case kept) into `units`, and
    /// into `positions`, when given, the label position of each unit. True when every unit is ASCII.
    static bool of_canonical(QStringView label, std::u16string& units, std::vector<int>* positions = nullptr);
    /// One character's canonical form: its base letter when it is a letter with accents, else itself.
    [[nodiscard]] static char16_t of_base(char16_t c);
    /// True for a combining mark, which the canonical form leaves out after another character.
    [[nodiscard]] static bool of_ismark(char16_t c);
    /// 32 bits that say which character classes a text holds: one per letter a–z (exact), three
    /// shared by the digits and three by every other character.
    [[nodiscard]] static std::uint32_t of_labelmask(QStringView label);
    /// True when position `j` of `label` starts a word: the first character, a letter or digit after
    /// anything else, a capital after a small letter, a digit after a letter.
    [[nodiscard]] static bool of_startsword(QStringView label, qsizetype j);

    [[nodiscard]] static constexpr std::uint32_t classbit(char16_t folded)
    {
        if (folded >= u'a' && folded <= u'z')
            return 1u << (folded - u'a');
        if (folded >= u'0' && folded <= u'9')
            return 1u << (26 + (folded - u'0') % 3);
        return 1u << (29 + folded % 3);
    }
    [[nodiscard]] static constexpr bool isexact(char16_t folded) { return folded >= u'a' && folded <= u'z'; }

private:
    static constexpr char16_t foldascii(char16_t c)
    {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    static char16_t foldslow(char16_t c);
    // of_consumeascii of a label of 16 characters or more, from query character k < of_length().
    int consumechunks(const std::uint8_t* text, qsizetype n, int k) const;
    // The score of the canonical units (ASCII bytes or UTF-16) of a label; positions in those units.
    template <class unit>
    int scoreunits(const unit* text, qsizetype n, int from, std::vector<int>* positions) const;
    template <class unit>
    int greedyscore(const unit* text, qsizetype n, int from, std::vector<int>* positions) const;
    // The best alignment of the query from `from` (a subsequence of the label) by dynamic programming.
    template <class unit>
    int alignedscore(const unit* text, qsizetype n, int from, std::vector<int>* positions) const;

    std::u16string m_query;
    std::uint32_t m_mask = 0;
    // Per ASCII character, the query positions (the first 32) that hold it, folded.
    std::vector<std::uint32_t> m_at;
};

} // namespace zemexp

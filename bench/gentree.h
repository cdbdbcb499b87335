#pragma once

// Generated module-table rows, shared by the benchmark program and its helper processes (Qt only).

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zxbench {

/// One generated module table row.
struct genrow {
    int parent = 0; // parent node id; 0 for the top level
    int node = 0;
    QString label;
    QString classname;
    double sortorder = 0; // used only when hassort
    bool hassort = false;
};

/// Deterministic generator shared by every case.
class rng {
public:
    explicit rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // splitmix64: fixed, portable sequence (std::shuffle's algorithm is library-defined).
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// In [0, bound); the modulo bias does not matter for shuffling test rows.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

private:
    std::uint64_t m_state;
};

template <class T>
void shuffle(std::vector<T>& v, rng& r)
{
    for (size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[static_cast<size_t>(r.below(i))]);
}

/// Calls `row` for nodes 1..n (each with up to `branching` children) in a shuffled order (fixed
/// seed), without holding the rows: a caller can store them in whatever form it measures.
void generaterows(int n, const std::function<void(const genrow&)>& row, int branching = 10);
/// The same rows, held.
std::vector<genrow> maketree(int n, int branching = 10);

} // namespace zxbench

/*
 * Produces a reproducible tree of n nodes in shuffled order and hands each row to a callback, or
 * collects the rows in a vector.
 */
#include "gentree.h"

namespace zxbench {

void generaterows(int n, const std::function<void(const genrow&)>& row, int branching)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k)
        order[static_cast<size_t>(k - 1)] = k;
    rng r(0x5EEDu + static_cast<unsigned>(n));
    shuffle(order, r);
    genrow g;
    g.classname = QStringLiteral("u_bench");
    for (const int k : order) {
        g.node = k;
        // With branching 10, nodes 1 to 10 are top level (parent 0), 11 to 20 get parent 1 and 21
        // gets parent 2.
        g.parent = k <= branching ? 0 : (k - 1) / branching;
        g.label = QStringLiteral("Node %1").arg(k);
        row(g);
    }
}

std::vector<genrow> maketree(int n, int branching)
{
    std::vector<genrow> rows;
    rows.reserve(static_cast<size_t>(n));
    generaterows(
        n, [&rows](const genrow& g) { rows.push_back(g); }, branching);
    return rows;
}

} // namespace zxbench

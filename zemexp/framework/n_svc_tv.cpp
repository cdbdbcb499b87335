#include "n_svc_tv.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/n_svc_ds.h>
#include <zemexp/framework/u_svc_tv.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zemexp {

n_svc_tv::~n_svc_tv() = default;

namespace {

// Picture column values repeat a lot; each distinct text is resolved once.
class pictureresolver {
public:
    explicit pictureresolver(const n_imagelist* list) : m_list(list) {}
    int operator()(const QString& value)
    {
        if (!m_list || value.isEmpty())
            return 0;
        const auto it = m_cache.constFind(value);
        if (it != m_cache.constEnd())
            return *it;
        const int idx = m_list->of_resolve(value);
        m_cache.insert(value, idx);
        return idx;
    }

private:
    const n_imagelist* m_list;
    QHash<QString, int> m_cache;
};

} // namespace

int n_svc_tv::of_convertdatastore(n_svc_mgr& /*anv_mgr*/, const n_svc_ds* ads, u_svc_tv* atv, int /*ai_level*/,
                                  const QString& as_parentcol, const QString& as_rootvalue,
                                  const QString& as_nodecol, const QString& as_labelcol, const QString& as_datacol,
                                  const QString& as_sortcol, const QString& as_picturecol,
                                  const QString& as_selectedpicturecol, const QString& /*as_unusedcol*/,
                                  const QString& as_expandedcol)
{
    if (!ads || !atv)
        return -1;
    const int cparent = ads->columnindex(as_parentcol);
    const int cnode = ads->columnindex(as_nodecol);
    const int clabel = ads->columnindex(as_labelcol);
    const bool datarowid = as_datacol == QLatin1String("<#row_id#>");
    const int cdata = datarowid ? 0 : ads->columnindex(as_datacol);
    const int csort = ads->columnindex(as_sortcol);
    const int cpic = ads->columnindex(as_picturecol);
    const int cselpic = ads->columnindex(as_selectedpicturecol);
    const int cexpanded = ads->columnindex(as_expandedcol);
    if (cparent < 1 || cnode < 1 || clabel < 1 || (!datarowid && cdata < 1))
        return -1;

    const int n = ads->rowcount();
    bool rootok = false;
    const double root = as_rootvalue.toDouble(&rootok);

    // Node id -> first row carrying it.
    std::unordered_map<double, int> firstrow;
    firstrow.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        if (const auto id = ads->getitemnumber(r + 1, cnode))
            firstrow.emplace(*id, r);
    }

    // Parent row of every row, -1 for the top level.
    std::vector<int> parent(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        const auto pv = ads->getitemnumber(r + 1, cparent);
        if (!pv || (rootok && *pv == root))
            continue;
        const auto it = firstrow.find(*pv);
        if (it != firstrow.end())
            parent[static_cast<size_t>(r)] = it->second;
    }

    // Rows on a parent cycle would never reach the top: they are lifted there. One walk per chain.
    {
        enum : std::uint8_t { unseen, onpath, settled };
        std::vector<std::uint8_t> state(static_cast<size_t>(n), unseen);
        std::vector<int> path;
        for (int r = 0; r < n; ++r) {
            path.clear();
            int cur = r;
            while (cur >= 0 && state[static_cast<size_t>(cur)] == unseen) {
                state[static_cast<size_t>(cur)] = onpath;
                path.push_back(cur);
                cur = parent[static_cast<size_t>(cur)];
            }
            if (cur >= 0 && state[static_cast<size_t>(cur)] == onpath) {
                for (auto it = path.rbegin(); it != path.rend(); ++it) {
                    const int member = *it;
                    parent[static_cast<size_t>(member)] = -1;
                    if (member == cur)
                        break;
                }
            }
            for (const int p : path)
                state[static_cast<size_t>(p)] = settled;
        }
    }

    // Siblings by sort order (nulls last), ties in row order; grouped by parent.
    std::vector<double> sortkey(static_cast<size_t>(n), 0.0);
    std::vector<std::uint8_t> sortnull(static_cast<size_t>(n), 1);
    if (csort > 0) {
        for (int r = 0; r < n; ++r) {
            if (const auto v = ads->getitemnumber(r + 1, csort)) {
                sortkey[static_cast<size_t>(r)] = *v;
                sortnull[static_cast<size_t>(r)] = 0;
            }
        }
    }
    // Grouped by parent with a counting sort (row order kept), then each group with sort keys by
    // its keys: groups are small, so this stays close to linear for large tables.
    // Children of row p (group p + 1; group 0 is the top level) are order[start[p+1] .. start[p+2]).
    std::vector<int> start(static_cast<size_t>(n) + 2, 0);
    for (int r = 0; r < n; ++r)
        ++start[static_cast<size_t>(parent[static_cast<size_t>(r)] + 1) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int> order(static_cast<size_t>(n));
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int r = 0; r < n; ++r) {
            const int group = parent[static_cast<size_t>(r)] + 1;
            order[static_cast<size_t>(fill[static_cast<size_t>(group)]++)] = r;
        }
    }
    if (csort > 0) {
        const auto bykey = [&](int a, int b) {
            const auto ua = static_cast<size_t>(a);
            const auto ub = static_cast<size_t>(b);
            if (sortnull[ua] != sortnull[ub])
                return sortnull[ua] < sortnull[ub];
            return sortkey[ua] < sortkey[ub];
        };
        for (size_t g = 0; g + 1 < start.size(); ++g) {
            const auto first = order.begin() + start[g];
            const auto last = order.begin() + start[g + 1];
            if (last - first > 1 && !std::is_sorted(first, last, bykey))
                std::stable_sort(first, last, bykey);
        }
    }

    // Pre-order walk without recursion: a 10,000-deep chain must not exhaust the stack.
    treenodes nodes;
    nodes.reserve(static_cast<size_t>(n));
    pictureresolver picture(atv->imagelist());
    struct frame {
        int group;   // index into start: 0 for the top level, row + 1 otherwise
        int next;    // next position in order
        int batchparent;
    };
    std::vector<frame> stack;
    stack.push_back({0, start[0], -1});
    while (!stack.empty()) {
        frame& f = stack.back();
        if (f.next >= start[static_cast<size_t>(f.group) + 1]) {
            stack.pop_back();
            continue;
        }
        const int r = order[static_cast<size_t>(f.next++)];
        const int batchparent = f.batchparent;
        const int row = r + 1;
        const qint64 data = datarowid ? ads->getrowidfromrow(row) : n_svc_ds::of_towhole<qint64>(ads->getitemnumber(row, cdata));
        const int pic = cpic > 0 ? picture(ads->getitemstring(row, cpic)) : 0;
        const int selpic = cselpic > 0 ? picture(ads->getitemstring(row, cselpic)) : 0;
        const bool expanded = cexpanded > 0 && ads->getitemnumber(row, cexpanded).value_or(0) != 0;
        nodes.append(batchparent, ads->getitemstring(row, clabel), data, pic, selpic, expanded);
        const int self = nodes.size() - 1;
        stack.push_back({r + 1, start[static_cast<size_t>(r) + 1], self});
    }
    atv->of_setitems(std::move(nodes));
    return n;
}

} // namespace zemexp

#pragma once

#include <zemexp/data/textarena_p.h>

#include <QString>

#include <cstdint>
#include <vector>

namespace zemexp {

/// The items of a tree in insertion order, as one batch. Item i's parent is an earlier item
/// (parent[i] < i) or `toplevel`; siblings keep their insertion order. Labels are kept back to back
/// in one arena (`labeltext` holds their characters, `label` their cells).
struct treenodes {
    /// The parent of a top-level item. Positions in a batch count from 0, so "none" is −1 here;
    /// the tree control numbers the items from 1 and says `u_svc_tv::noitem`.
    static constexpr int toplevel = -1;

    std::vector<int> parent;
    std::vector<textarena::cell> label;
    textarena labeltext;
    std::vector<qint64> data;
    std::vector<qint16> picture;
    std::vector<qint16> selectedpicture;
    std::vector<std::uint8_t> expanded;

    [[nodiscard]] int size() const { return static_cast<int>(parent.size()); }
    void reserve(size_t n)
    {
        parent.reserve(n);
        label.reserve(n);
        data.reserve(n);
        picture.reserve(n);
        selectedpicture.reserve(n);
        expanded.reserve(n);
    }
    void append(int aparent, QStringView alabel, qint64 adata, int apicture, int aselectedpicture, bool aexpanded)
    {
        parent.push_back(aparent);
        label.push_back(labeltext.add(alabel));
        data.push_back(adata);
        picture.push_back(static_cast<qint16>(apicture));
        selectedpicture.push_back(static_cast<qint16>(aselectedpicture));
        expanded.push_back(aexpanded ? 1 : 0);
    }
};

} // namespace zemexp

#pragma once

#include <zemexp/framework/treecolumns.h>
#include <zemexp/zemexp_export.h>

#include <vector>

namespace zemexp {

class n_svc_ds;
class u_svc_tv;

/// `n_svc_tv::of_convertdatastore`, which also hands back the item it made of each row:
/// `itemofrow[r]` is the handle of row r + 1's item (rows as they were while the tree was built).
/// Left empty when nothing was built. For an owner that looks items up by row afterwards and
/// should not search the tree for them.
ZEMEXP_EXPORT int converttotree(const n_svc_ds* ads, u_svc_tv* atv, const treecolumns& columns, std::vector<int>& itemofrow);

} // namespace zemexp

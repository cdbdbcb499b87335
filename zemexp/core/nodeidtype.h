#pragma once

namespace zemexp {

/// A node id (the module table's `node` column) wherever the library takes or gives one: a number
/// column's value, exact for every whole number up to 2^53 (an unsigned 32-bit database id fits)
/// and for fractional ids such as 1.5. The integer forms (`u_explorer::nodeid()`,
/// `of_register(link, int)`) stay beside it; they carry an id exactly only while it fits an `int`.
using nodeidtype = double;

/// The largest whole node id held exactly, 2^53.
inline constexpr nodeidtype maxexactnodeid = 9007199254740992.0;

} // namespace zemexp

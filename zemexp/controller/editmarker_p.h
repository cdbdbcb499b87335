#pragma once

#include <QString>

namespace zemexp {

// The edit marker (`n_explorer::marker`) on tree labels, and the comparisons the open-module list
// makes; every place that adds, cuts or compares goes through these.

/// The text without the edit marker. The marker the shell appended goes exactly, so a label's own
/// blanks stay; a marker with more text after it goes with that text and the blanks before it.
[[nodiscard]] QString cutmarker(const QString& text);
/// The label as a tree item shows it: with the marker while `marked` (once), else without it.
[[nodiscard]] QString showmarker(const QString& label, bool marked);
/// Exact, and a null text never equals anything (a slot's class against an item's).
[[nodiscard]] bool sametext(const QString& a, const QString& b);
/// Two labels name the same item when they agree without the marker; a null label matches none.
[[nodiscard]] bool samelabel(const QString& a, const QString& b);

} // namespace zemexp

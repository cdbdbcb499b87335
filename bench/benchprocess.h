#pragma once

#include <QStringList>

namespace zxbench {

/// Before the QApplication: the offscreen platform unless one is set, and its notices about what it
/// cannot do kept out of the output (they say nothing about the measurements).
void of_prepareprocess();

/// The value after `--rows` in `args`, or `fallback`.
int of_rowsarg(const QStringList& args, int fallback = 100);
/// The value after `--json` in `args` (a module table file to load instead of generated rows), or "".
QString of_jsonarg(const QStringList& args);

} // namespace zxbench

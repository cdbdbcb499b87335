#pragma once

#include <initializer_list>

class QWidget;

namespace zxbench {

/// Processes events, the way an event loop gets there (layout requests, the views' delayed
/// layouts, then the paint), until every widget given has received a paint event. Returns how many
/// of them had not painted after a bounded number of rounds (0 normally).
int paintuntil(std::initializer_list<QWidget*> widgets);
inline int paintuntil(QWidget* w)
{
    return paintuntil({w});
}

/// This process's peak resident set since it started its program (VmHWM), in KiB. Unlike
/// getrusage's maximum, it does not carry over the RSS of a parent the process was forked from.
long peakrsskib();

} // namespace zxbench

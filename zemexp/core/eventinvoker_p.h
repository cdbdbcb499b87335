#pragma once

#include <zemexp/zemexp_export.h>

#include <QString>

class QObject;

namespace zemexp {

/// Raises an event by name on an object the caller does not know statically. The method is looked
/// up first, so a missing handler is a quiet "not raised" rather than a runtime warning.
class ZEMEXP_EXPORT eventinvoker {
public:
    /// Calls `as_event(QString)` with `as_data` if the object has it, else `as_event()`.
    /// Returns true when a handler was found and called.
    static bool of_raise(QObject* target, const QString& as_event, const QString& as_data = {});
};

} // namespace zemexp

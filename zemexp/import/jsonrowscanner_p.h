#pragma once

#include <QtGlobal>

#include <functional>

namespace zemexp {

class n_svc_ds;

/// The quick way through a JSON module table: one pass over the text in large pieces that
/// recognises the usual shape (an array of flat objects whose values are texts, plain numbers and
/// null) and appends each row straight into typed columns (a rowappender for the store), texts
/// decoded into the columns' storage without a QString per cell. What it does not take (any fault, and rarer forms
/// such as exponents, escaped keys or huge rows) it leaves to the exact reader, which reads the text
/// again: so it never has to locate or word a fault, and a table it loads is the one the exact
/// reader would have loaded.
class jsonrowscanner {
public:
    /// Bytes read into the buffer: the count, 0 at the end, -1 on a fault.
    using filler = std::function<qint64(char*, qint64)>;

    /// Replaces the rows of `store` by those of the text `fill` hands in (about `sizehint` bytes,
    /// for reserving room). True when it did; false, with the store unchanged, when the exact reader
    /// must read the text.
    static bool of_load(n_svc_ds& store, const filler& fill, qint64 sizehint);
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QByteArray>
#include <QString>

namespace zemexp {

class importfile;
class n_svc_ds;

/// Reads a module table given as a JSON array of objects, streaming, into a rowappender for the
/// store's typed columns; the store takes the rows only when every row is good. Memory holds the
/// table and one buffer, never the whole text or a document tree. A quick scanner takes the usual
/// shape of table; anything else (every fault included) goes to the exact reader, RapidJSON's SAX
/// reader, whose messages are located: "line 3, column 14: row 2, column 'node': ...".
class ZEMEXP_EXPORT jsontableloader {
public:
    /// Replaces the rows of `store` by those of `json`. Empty on success, else why.
    static QString of_load(n_svc_ds& store, const QByteArray& json);
    /// The same, reading `file` to its end in pieces.
    static QString of_load(n_svc_ds& store, importfile& file);
    /// `of_load` through the exact reader alone: what the quick scanner must agree with.
    static QString of_loadexact(n_svc_ds& store, const QByteArray& json);
};

} // namespace zemexp

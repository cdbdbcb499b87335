#pragma once

#include <QByteArray>
#include <QString>

namespace zemexp {

class importfile;
class n_svc_ds;

/// Reads a module table given as a JSON array of objects, streaming: rows go straight into a staging
/// copy of the store's typed columns while the text is parsed in small pieces, so memory holds the
/// table and one buffer, never the whole text or a document tree. The store takes the rows only when
/// every row is good. Messages are located: "line 3, column 14: row 2, column 'node': ...".
class jsontableloader {
public:
    /// Replaces the rows of `store` by those of `json`. Empty on success, else why.
    static QString of_load(n_svc_ds& store, const QByteArray& json);
    /// The same, reading `file` to its end in pieces.
    static QString of_load(n_svc_ds& store, importfile& file);
};

} // namespace zemexp

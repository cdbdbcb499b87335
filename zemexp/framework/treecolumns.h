#pragma once

#include <QString>

namespace zemexp {

/// The columns a tree is built from, by name; the defaults are those of the `explorer_tree`
/// module table. Named fields, so that two names cannot be swapped unnoticed.
struct treecolumns {
    /// The item data names the row id instead of a column when `data` holds this text.
    static QString rowid() { return QStringLiteral("<#row_id#>"); }

    QString parent = QStringLiteral("parentnode"); ///< number column: the parent's node id
    QString rootvalue = QStringLiteral("-1");      ///< a parent value that makes a row top-level
    QString node = QStringLiteral("node");         ///< number column: the row's node id
    QString label = QStringLiteral("displaytext"); ///< the item's label
    QString data = rowid();                        ///< number column of the item data, or rowid()
    QString sort = QStringLiteral("sortorder");    ///< number column ordering siblings; may be absent
    QString picture = QStringLiteral("pictureindex");
    QString selectedpicture = QStringLiteral("selectedpictureindex");
    QString expanded = QStringLiteral("expanded"); ///< non-zero starts the item expanded; may be absent
};

} // namespace zemexp

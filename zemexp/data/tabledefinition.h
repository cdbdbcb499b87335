#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace zemexp {

enum class columntype { string, number };

/// One column of a table definition.
struct columndef {
    QString name;
    columntype type = columntype::string;
    int maxlength = 0; ///< most characters a string column holds; 0 for no limit
    QVariant initial;  ///< value of a new row; a null QVariant for null
    QString header;    ///< header text of the tabular presentation
};

/// A named table definition: its columns and the rows stored with it (a button table keeps its
/// buttons there; a module table definition usually holds none).
struct tabledefinition {
    QString name;
    std::vector<columndef> columns;
    std::vector<std::vector<QVariant>> rows; ///< one QVariant per column; null QVariant for null
};

} // namespace zemexp

#pragma once

#include <QString>

namespace zemexp {

/// One list item as the list view hands it out and takes it in.
struct listviewitem {
    QString Label;
    int PictureIndex = 0;
    qint64 Data = 0;
};

} // namespace zemexp

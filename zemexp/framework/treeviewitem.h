#pragma once

#include <QString>

namespace zemexp {

/// One tree item as the tree control hands it out and takes it back.
struct treeviewitem {
    int ItemHandle = 0;
    QString Label;
    qint64 Data = 0;
    int PictureIndex = 0;
    int SelectedPictureIndex = 0;
    bool CutHighlighted = false;
    bool Expanded = false;
    bool Children = false;
    int Level = 0;
};

} // namespace zemexp

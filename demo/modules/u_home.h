#pragma once

#include <zemexp/modules/u_explorer.h>

/// The first item of the tree: what the demo shows and where to find it.
class u_home : public zemexp::u_explorer {
    Q_OBJECT
public:
    explicit u_home(QWidget* parent = nullptr);

    QString ke_getstatustext() override;
};

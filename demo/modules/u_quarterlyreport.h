#pragma once

#include <zemexp/modules/u_explorer.h>

/// A read-only report that names itself in the title bar instead of taking the tree's label.
class u_quarterlyreport : public zemexp::u_explorer {
    Q_OBJECT
public:
    explicit u_quarterlyreport(QWidget* parent = nullptr);

    QString ke_getstatustext() override;
};

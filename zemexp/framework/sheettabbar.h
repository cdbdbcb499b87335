#pragma once

#include <zemexp/zemexp_export.h>

#include <QTabBar>

namespace zemexp {

class u_sheets;

/// The tab strip's bar: every change of tab the user asks for (click, keys, wheel) goes through the
/// strip's `of_selecttab`, which asks before it happens.
class ZEMEXP_EXPORT sheettabbar : public QTabBar {
    Q_OBJECT
public:
    explicit sheettabbar(u_sheets* owner);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int nextenabled(int from, int step) const;
    u_sheets* m_owner;
};

} // namespace zemexp

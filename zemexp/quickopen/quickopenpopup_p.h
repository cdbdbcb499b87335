#pragma once

#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/zemexp_export.h>

#include <QFrame>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;

namespace zemexp {

class quickopenindex;
class quickopenmodel;

/// The quick-open palette: a small frame over its parent widget with a line edit and the best
/// matches among a tree's items. Up/Down/PageUp/PageDown move, Enter or a click selects the item
/// through the tree's own selection protocol (so it may be refused: the palette then stays open
/// and says so), Esc closes it and gives the focus back, and it closes when the focus leaves it.
class ZEMEXP_EXPORT quickopenpopup : public QFrame {
    Q_OBJECT
public:
    /// Rows listed at most.
    static constexpr int maxrows = 50;

    quickopenpopup(u_svc_tv* tree, QWidget* parent);
    ~quickopenpopup() override;

    /// Tree handles of recently used items, newest first; an empty query lists them first.
    void of_setrecent(std::function<std::vector<int>()> provider);
    /// The text a label ends with while its module is not in normal mode; none until it is set.
    void of_setmarker(const QString& as_marker);
    /// What the palette says when the tree refused the selection; the default is neutral.
    void of_setrefusal(std::function<QString()> explain);

    /// Shows the palette over its parent with an empty query and takes the keyboard focus.
    void of_open();
    /// Hides the palette; with `ab_restorefocus` the widget that had the focus before gets it back.
    void of_close(bool ab_restorefocus);
    [[nodiscard]] bool of_isopen() const { return isVisible(); }
    /// Selects row `ai_row`'s item in the tree. 1 selected (the palette closed), −1 refused or no row.
    int of_choose(int ai_row);

    /// The tree the palette searches.
    [[nodiscard]] u_svc_tv* of_tree() const;
    [[nodiscard]] QLineEdit* of_edit() const { return m_edit; }
    [[nodiscard]] QListView* of_list() const { return m_list; }
    [[nodiscard]] QLabel* of_message() const { return m_message; }
    [[nodiscard]] quickopenindex* of_index() const { return m_index; }
    [[nodiscard]] quickopenmodel* of_model() const { return m_model; }

Q_SIGNALS:
    /// The tree selected the item `handle` and the palette closed.
    void chosen(int handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    void place();
    void focuschanged(QWidget* now);
    void setmessage(const QString& text);

    QPointer<u_svc_tv> m_tree;
    quickopenindex* m_index = nullptr;
    quickopenmodel* m_model = nullptr;
    QLineEdit* m_edit = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_message = nullptr;
    QPointer<QWidget> m_returnfocus;
    std::function<std::vector<int>()> m_recent;
    std::function<QString()> m_refusal;
    QMetaObject::Connection m_focuswatch;
    bool m_choosing = false;
};

} // namespace zemexp

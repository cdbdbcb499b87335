/*
 * Gives the tab strip's bar its tree for screen readers: a factory answers a sheettabbar with one
 * list object, which hands out a child per tab and, after those, the interfaces of the close and
 * scroll buttons. Tab objects are made on first request, registered with Qt and kept by index
 * until the list object goes. They hold no copy of a tab's state but ask the bar each time, so an
 * object stands for a position and not for a particular page. Pressing one goes through the
 * strip's of_selecttab.
 */
#include "sheettabbaraccessible_p.h"

#include <zemexp/framework/sheettabbar_p.h>
#include <zemexp/framework/u_sheets.h>

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QToolButton>

namespace zemexp {

namespace {

/// One tab, which has no widget of its own.
class tabaccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    tabaccessible(sheettabbar* bar, int index0) : m_bar(bar), m_index(index0) {}

    // The list keeps this object by index, so it can outlive its tab: with three tabs left, the
    // one for index 3 is invalid, and it becomes valid again once a fourth tab exists. The
    // QPointer covers the bar being destroyed.
    [[nodiscard]] bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return m_bar && m_bar->window() ? m_bar->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::PageTab; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const bool current = m_bar->currentIndex() == m_index;
        s.selectable = true;
        s.focusable = true;
        s.selected = current;
        // Keyboard focus sits on the bar, so the current tab reports it on the bar's behalf.
        s.focused = current && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        // A tab scrolled out of the bar's rectangle counts as invisible even while the bar is
        // shown.
        s.invisible = !m_bar->isVisible() || !m_bar->rect().intersects(m_bar->tabRect(m_index));
        return s;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString named = m_bar->accessibleTabName(m_index);
            // An accessible name set on the tab wins; otherwise the label is read without its
            // mnemonic mark, so "&Orders" becomes "Orders".
            return named.isEmpty() ? QString(m_bar->tabText(m_index)).remove(u'&') : named;
        }
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        return {m_bar->mapToGlobal(r.topLeft()), r.size()};
    }
    [[nodiscard]] QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    // The strip is passed a number one above the index, so the tab at index 0 goes out as 1. If
    // the bar's parent is not a u_sheets, nothing happens.
    void doAction(const QString& action) override
    {
        // As a click: the strip asks before the tab changes.
        if (action == pressAction() && isValid())
            if (auto* sheets = qobject_cast<u_sheets*>(m_bar->parentWidget()))
                sheets->of_selecttab(m_index + 1);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

private:
    QPointer<sheettabbar> m_bar;
    int m_index;
};

class tabbaraccessible : public QAccessibleWidget {
public:
    explicit tabbaraccessible(sheettabbar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~tabbaraccessible() override
    {
        // Tab objects have no QObject whose destruction would drop them from Qt's registry, so
        // they are deleted here by id.
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }
    tabbaraccessible(const tabbaraccessible&) = delete;
    tabbaraccessible& operator=(const tabbaraccessible&) = delete;

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // Read by the current tab, as the bar shows it.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && bar()->currentIndex() >= 0)
            return QString(bar()->tabText(bar()->currentIndex())).remove(u'&');
        return QAccessibleWidget::text(t);
    }
    // The tabs first, by their index (Qt's focus events name a tab by it), then the others.
    [[nodiscard]] int childCount() const override
    {
        return static_cast<int>(bar()->count() + others().size());
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < bar()->count())
            return tab(index);
        const QList<QWidget*> rest = others();
        // With three tabs that each have a close button, index 4 gives i = 1, the second tab's
        // close button.
        const qsizetype i = index - bar()->count();
        return i < rest.size() ? QAccessible::queryAccessibleInterface(rest.at(i)) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // Must agree with child(). Tabs are found by pointer among the registered objects, because
        // their object() is null; other interfaces are looked up by their widget.
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        const qsizetype i = others().indexOf(qobject_cast<QWidget*>(child->object()));
        return i < 0 ? -1 : static_cast<int>(bar()->count() + i);
    }

private:
    [[nodiscard]] sheettabbar* bar() const { return static_cast<sheettabbar*>(widget()); }
    [[nodiscard]] QAccessibleInterface* tab(int index0) const
    {
        // Qt's ids are never 0, so the default of 0 from value() means this index has no object
        // yet. Handing out the same object each time lets indexOfChild compare pointers.
        if (const QAccessible::Id id = m_tabs.value(index0))
            return QAccessible::accessibleInterface(id);
        auto* t = new tabaccessible(bar(), index0);
        m_tabs.insert(index0, QAccessible::registerAccessibleInterface(t));
        return t;
    }
    /// The tabs' close buttons in tab order, then the bar's scroll buttons.
    [[nodiscard]] QList<QWidget*> others() const
    {
        QList<QWidget*> out;
        for (int i = 0; i < bar()->count(); ++i) {
            if (QWidget* b = bar()->closebutton(i))
                out << b;
        }
        for (QToolButton* b : bar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A close button that is a tool button directly under the bar is found by this search
            // too; listing it twice would shift the indexes after it.
            if (!out.contains(b))
                out << b;
        }
        return out;
    }
    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface* tabbarfactory(const QString& /*classname*/, QObject* object)
{
    // A null answer leaves objects of other kinds to Qt's remaining factories.
    auto* bar = qobject_cast<sheettabbar*>(object);
    return bar ? new tabbaraccessible(bar) : nullptr;
}

} // namespace

void of_installsheettabbaraccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(tabbarfactory);
        return true;
    }();
    (void)installed;
}

} // namespace zemexp

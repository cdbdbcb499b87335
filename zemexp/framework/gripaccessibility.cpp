/*
 * Gives Qt's accessibility layer a factory that answers for two kinds of child widget, told apart
 * by class name and direct parent. For those it returns an interface with a fixed role and a
 * fallback name; for others it returns null, which leaves them to Qt's usual lookup.
 */
#include "gripaccessibility_p.h"

#include <zemexp/framework/u_splitcontainer.h>
#include <zemexp/framework/u_statusbar.h>

#include <QAccessibleWidget>
#include <QCoreApplication>

namespace zemexp {

namespace {

class namedgrip : public QAccessibleWidget {
public:
    namedgrip(QWidget* w, QAccessible::Role role, const char* name) : QAccessibleWidget(w, role), m_name(name) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins. The fallback is translated at each request, so it follows
        // a language change.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QCoreApplication::translate("zemexp::gripaccessibility", m_name);
        return QAccessibleWidget::text(t);
    }

private:
    // Only the pointer is kept, so the name must outlive the interface, as string literals do.
    const char* m_name;
};

QAccessibleInterface* gripfactory(const QString& classname, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (classname == QLatin1String("QSplitterHandle") && qobject_cast<u_splitcontainer*>(w->parentWidget()))
        return new namedgrip(w, QAccessible::Separator, QT_TRANSLATE_NOOP("zemexp::gripaccessibility", "Pane divider"));
    if (classname == QLatin1String("QSizeGrip") && qobject_cast<u_statusbar*>(w->parentWidget()))
        return new namedgrip(w, QAccessible::Graphic, QT_TRANSLATE_NOOP("zemexp::gripaccessibility", "Size grip"));
    return nullptr;
}

} // namespace

void of_installgripaccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(gripfactory);
        return true;
    }();
    (void)installed;
}

} // namespace zemexp

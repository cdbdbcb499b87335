/*
 * Finds leftovers by difference: the constructor records what is there, and the query methods
 * gather the same things again and list what was not recorded. Widgets and timers are compared by
 * identity, connections by a receiver count for each signal name, because `receivers` tells how
 * many there are but not who they are. The snapshot must therefore be taken before the module
 * opens and queried after it closed. Watched objects deleted in between drop out of the later
 * walks.
 */
#include "testerleftovers_p.h"

#include <QApplication>
#include <QMetaMethod>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zemexp {

namespace {

// QObject::receivers is protected; a pointer to it, named through a class derived from QObject,
// applies to any object.
struct receiverscount : QObject {
    static int of_count(const QObject* object, const QMetaMethod& signal)
    {
        using receiversfunction = int (QObject::*)(const char*) const;
        const receiversfunction receivers = &receiverscount::receivers;
        // `receivers` wants the string the SIGNAL macro builds: the signal code in front of the
        // normalized signature, as in "2destroyed(QObject*)". Without the code the signal is not
        // recognised.
        const QByteArray name = QByteArray::number(QSIGNAL_CODE) + signal.methodSignature();
        return (object->*receivers)(name.constData());
    }
};

QString describe(const QObject* object)
{
    if (!object)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(object->objectName());
    return text;
}

// Drops the guarded pointers that became null, so that callers may dereference whatever is
// returned.
std::vector<QObject*> live(const std::vector<QPointer<QObject>>& objects)
{
    std::vector<QObject*> out;
    for (const QPointer<QObject>& o : objects) {
        if (o)
            out.push_back(o);
    }
    return out;
}

} // namespace

testerleftovers::testerleftovers(const std::vector<QObject*>& watched)
    : m_connections(connections(watched))
{
    for (QWidget* w : QApplication::topLevelWidgets())
        m_topwidgets.append(w);
    for (QTimer* t : timers(watched))
        m_timers.append(t);
    for (QObject* o : watched)
        m_watched.emplace_back(o);
}

QList<QTimer*> testerleftovers::timers(const std::vector<QObject*>& watched)
{
    // Timers are searched from several roots because a parentless window is not a child of the
    // application object. The roots overlap, as a watched pane also lies inside a top-level
    // window, so a set keeps a timer from being listed twice.
    std::vector<QObject*> roots = watched;
    roots.push_back(QCoreApplication::instance());
    const QWidgetList tops = QApplication::topLevelWidgets();
    roots.insert(roots.end(), tops.begin(), tops.end());
    QSet<QTimer*> found;
    for (QObject* root : roots) {
        // `findChildren` leaves out the object it starts from, so a root that is itself a timer is
        // added here.
        if (auto* t = qobject_cast<QTimer*>(root))
            found.insert(t);
        for (QTimer* t : root->findChildren<QTimer*>())
            found.insert(t);
    }
    return found.values();
}

QHash<QString, int> testerleftovers::connections(const std::vector<QObject*>& watched)
{
    QHash<QString, int> counts;
    for (const QObject* o : watched) {
        const QMetaObject* meta = o->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            // The key carries no signature: overloads of a signal, and objects with the same class
            // and object name, add up under one entry. A key rather than a pointer lets two walks
            // be compared.
            const QString key = describe(o) + QStringLiteral("::") + QString::fromLatin1(m.name());
            counts[key] += receiverscount::of_count(o, m);
        }
    }
    return counts;
}

QStringList testerleftovers::of_topwidgets() const
{
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (known(m_topwidgets, w))
            continue;
        QString line = describe(w);
        if (!w->windowTitle().isEmpty())
            line += QStringLiteral(", titled \"%1\"").arg(w->windowTitle());
        line += w->isVisible() ? QStringLiteral(", shown") : QStringLiteral(", hidden");
        out << line;
    }
    return out;
}

QStringList testerleftovers::of_timers() const
{
    QStringList out;
    for (QTimer* t : timers(live(m_watched))) {
        // A new timer that is stopped fires nothing and is not reported.
        if (known(m_timers, t) || !t->isActive())
            continue;
        out << QStringLiteral("%1 every %2 ms, owned by %3").arg(describe(t)).arg(t->interval()).arg(describe(t->parent()));
    }
    return out;
}

QStringList testerleftovers::of_connections() const
{
    QStringList out;
    const QHash<QString, int> now = connections(live(m_watched));
    for (auto it = now.begin(); it != now.end(); ++it) {
        // A key missing from the snapshot counts as 0. With 2 receivers before and 3 now the line
        // says "1 more"; an equal or lower count is passed over.
        const int before = m_connections.value(it.key());
        if (it.value() > before)
            out << QStringLiteral("%1 (%2 more than before it opened)").arg(it.key()).arg(it.value() - before);
    }
    // QHash has no fixed order; sorting keeps the report the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList testerleftovers::of_runningtimers(const QObject* object)
{
    QStringList out;
    if (!object)
        return out;
    for (const QTimer* t : object->findChildren<QTimer*>()) {
        if (t->isActive())
            out << QStringLiteral("%1 every %2 ms").arg(describe(t)).arg(t->interval());
    }
    return out;
}

} // namespace zemexp

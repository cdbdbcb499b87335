/*
 * Resolves an event name against the target's meta-object at run time and calls the handler
 * directly, trying the form that takes data before the bare one.
 */
#include "eventinvoker_p.h"

#include <QMetaMethod>
#include <QObject>

namespace zemexp {

bool eventinvoker::of_raise(QObject* target, const QString& as_event, const QString& as_data)
{
    if (!target || as_event.isEmpty())
        return false;
    const QMetaObject* meta = target->metaObject();
    const QByteArray name = as_event.toLatin1();
    // The lookup needs the full signature: "ke_open" is searched as "ke_open(QString)", then as
    // "ke_open()".
    const int withdata = meta->indexOfMethod(QByteArray(name + "(QString)").constData());
    if (withdata >= 0)
        return meta->method(withdata).invoke(target, Qt::DirectConnection, Q_ARG(QString, as_data));
    const int plain = meta->indexOfMethod(QByteArray(name + "()").constData());
    if (plain >= 0)
        return meta->method(plain).invoke(target, Qt::DirectConnection);
    return false;
}

} // namespace zemexp

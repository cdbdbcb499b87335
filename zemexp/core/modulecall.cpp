#include "modulecall_p.h"

#include <QMetaObject>
#include <QtGlobal>

namespace zemexp {

const char* modulecall::classof(const QObject* module)
{
    return module ? module->metaObject()->className() : "(none)";
}

void modulecall::report(const QByteArray& classname, int node, const char* event, const char* what)
{
    const QByteArray where = node < 0 ? QByteArray() : " (node " + QByteArray::number(node) + ')';
    qCritical("zemexp: module %s%s threw from %s: %s", classname.constData(), where.constData(), event, what);
}

} // namespace zemexp

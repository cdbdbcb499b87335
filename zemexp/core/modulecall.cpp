/*
 * Keeps the bookkeeping behind the module boundary: a running-call count and a deferred-deletion
 * mark per module, plus the name and node its reports use. A guard raises the count on entry,
 * of_deletelater consults it, and the outermost guard's exit carries out a deletion requested
 * meanwhile.
 */
#include "modulecall_p.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QtGlobal>

#include <optional>

namespace zemexp {

namespace {
// Modules with calls running through the boundary, how many each, and those whose deletion waits.
struct calls {
    // An entry exists only while its count is above zero, so contains() alone tells whether the
    // module is running.
    QHash<const QObject*, int> depth;
    QSet<const QObject*> deletewaiting;
    // What a report names a module by: the class it was made under, the node it serves.
    struct identity {
        QByteArray classname;
        std::optional<double> node;
    };
    QHash<const QObject*, identity> known;
};
calls& running()
{
    static calls c;
    return c;
}
} // namespace

// The raw pointer stays usable as a lookup key after the module dies; the QPointer tells whether
// it still lives.
modulecall::inside::inside(const QObject* module) : m_module(module), m_alive(const_cast<QObject*>(module))
{
    if (m_module)
        ++running().depth[m_module];
}

modulecall::inside::~inside()
{
    if (!m_module)
        return;
    calls& c = running();
    const auto it = c.depth.find(m_module);
    if (it == c.depth.end())
        return;
    if (!m_alive) { // deleted by its own code: its address may be taken again
        c.depth.erase(it);
        c.deletewaiting.remove(m_module);
        return;
    }
    // With two nested calls the inner exit takes the count from 2 to 1 and leaves; the outer one
    // takes it to 0 and goes on.
    if (--it.value() > 0)
        return;
    c.depth.erase(it);
    if (c.deletewaiting.remove(m_module))
        m_alive->deleteLater();
}

void modulecall::of_deletelater(QObject* module)
{
    if (!module)
        return;
    calls& c = running();
    if (c.depth.contains(module))
        c.deletewaiting.insert(module);
    else
        module->deleteLater();
}

namespace {
calls::identity& identityof(QObject* module)
{
    calls& c = running();
    // Connected only when the entry is first made, so renaming adds no second handler. Removal at
    // destruction keeps a new object at the same address from inheriting the name.
    if (!c.known.contains(module))
        QObject::connect(module, &QObject::destroyed, [module] { running().known.remove(module); });
    return c.known[module];
}
} // namespace

void modulecall::of_nameas(QObject* module, const QString& as_classname)
{
    if (module)
        identityof(module).classname = as_classname.toUtf8();
}

void modulecall::of_nodeas(QObject* module, double node)
{
    if (module)
        identityof(module).node = node;
}

double modulecall::nodeof(const QObject* module, int node)
{
    const calls& c = running();
    const auto it = module ? c.known.constFind(module) : c.known.cend();
    return it != c.known.cend() && it->node ? *it->node : node;
}

QByteArray modulecall::classof(const QObject* module)
{
    if (!module)
        return QByteArrayLiteral("(none)");
    const calls& c = running();
    const auto it = c.known.constFind(module);
    return it != c.known.cend() && !it->classname.isEmpty() ? it->classname
                                                            : QByteArray(module->metaObject()->className());
}

void modulecall::report(const QByteArray& classname, double node, const char* event, const char* what)
{
    // Seventeen significant digits keep large ids exact: 4294967295 prints in full, where the
    // default six would give 4.29497e+09.
    const QByteArray where = node < 0 ? QByteArray() : " (node " + QByteArray::number(node, 'g', 17) + ')';
    qCritical("zemexp: module %s%s threw from %s: %s", classname.constData(), where.constData(), event, what);
}

} // namespace zemexp

#include "explorerfixture.h"

#include <QAccessible>
#include <QFile>

using namespace zemexp;
using namespace zemexp::test;

namespace {

void dump(QAccessibleInterface* a, int depth, QStringList& out)
{
    if (!a || depth > 12)
        return;
    const QAccessible::State s = a->state();
    out << QStringLiteral("%1%2 [%3] name='%4' desc='%5' %6%7%8%9 obj=%10")
               .arg(QString(depth * 2, QLatin1Char(' ')))
               .arg(int(a->role()))
               .arg(QString::fromLatin1(a->object() ? a->object()->metaObject()->className() : "-"))
               .arg(a->text(QAccessible::Name), a->text(QAccessible::Description))
               .arg(s.invisible ? QStringLiteral(" invisible") : QString())
               .arg(s.expandable ? QStringLiteral(" expandable") : QString())
               .arg(s.expanded ? QStringLiteral(" expanded") : QString())
               .arg(s.selected ? QStringLiteral(" selected") : QString())
               .arg(a->object() ? a->object()->objectName() : QString());
    for (int i = 0; i < a->childCount(); ++i)
        dump(a->child(i), depth + 1, out);
}

struct desk {
    desk()
    {
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("HOME"));
        t.add(0, 3, QStringLiteral("Folder"), QStringLiteral("u_explorer_folders"), 3.0, {}, QStringLiteral("FOLDER"));
        t.add(3, 4, QStringLiteral("Child one"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("TABLE"));
        t.add(3, 5, QStringLiteral("Child two"), QStringLiteral("u_rec"), 2.0, {}, QStringLiteral("CHART"));
        w.populate(t);
        for (const char* l : {"Child one", "Folder"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
        QApplication::processEvents();
    }
    explorerwindow w;
};

} // namespace

class test_accessible : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    void dumpTree()
    {
        desk d;
        QStringList out;
        dump(QAccessible::queryAccessibleInterface(d.w.window.get()), 0, out);
        QFile f(QStringLiteral("/tmp/ha11y/dump.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(out.join(QLatin1Char('\n')).toUtf8());
    }
};

ZEMEXP_TEST_MAIN(test_accessible)
#include "test_accessible.moc"

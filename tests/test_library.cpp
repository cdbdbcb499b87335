#include "explorerfixture.h"

#include <zemexp/library/zemexp.h>

using namespace zemexp;

class test_library : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionOfAFreshObject()
    {
        zemexp::zemexp lib;
        QCOMPARE(lib.of_getversion(), QStringLiteral("3.3.1.5"));
        QCOMPARE(lib.of_getversion(), lib.version);
        zemexp::zemexp other;
        QCOMPARE(other.of_getversion(), QStringLiteral("3.3.1.5"));
    }

    // The database server clients (and their TLS, Kerberos and LDAP libraries) cost every start-up;
    // a host that opens no server connection must not load them.
    void aShellWithoutAServerLoadsNoDatabaseClient()
    {
        test::explorerwindow w;
        w.registerall();
        QCOMPARE(w.populate(test::threemodules()), 1);
        QVERIFY(w.tree->selectitem(w.handle(QStringLiteral("A1"))) == 1);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.isEmpty());
        QVERIFY2(!mapped.contains("/libpq.so"), "libpq is loaded");
        QVERIFY2(mapped.contains("/libzemexp.so"), "the maps do not show the libraries");
    }
};

ZEMEXP_TEST_MAIN(test_library)
#include "test_library.moc"

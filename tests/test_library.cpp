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
};

ZEMEXP_TEST_MAIN(test_library)
#include "test_library.moc"

/*
 * Checks that a program built against the library runs: it compares the reported version with
 * ZEMEXP_EXPECTED_VERSION, then expects of_populatemodules() to answer -1 on a bare controller.
 * The exit code is 1 on either mismatch, otherwise 0.
 */
#include <zemexp/controller/n_explorer.h>
#include <zemexp/library/zemexp.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    const zemexp::zemexp lib;
    const QString version = lib.of_getversion();
    std::printf("zemexp %s\n", qPrintable(version));
    if (version != QStringLiteral(ZEMEXP_EXPECTED_VERSION)) {
        std::fprintf(stderr, "expected version %s\n", ZEMEXP_EXPECTED_VERSION);
        return 1;
    }

    // Without a module table there is nothing to populate.
    zemexp::n_explorer explorer;
    const int rc = explorer.of_populatemodules();
    if (rc != -1) {
        std::fprintf(stderr, "of_populatemodules() without a module table returned %d, expected -1\n", rc);
        return 1;
    }
    return 0;
}

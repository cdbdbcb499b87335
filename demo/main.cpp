#include "capture.h"
#include "language.h"
#include "mainwindow.h"
#include "serverconnection.h"
#include "tablewatcher.h"
#include "tour.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/import/sqlmodulewatcher.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/library/zemexp.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QLocale>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

void complain(const QString& message)
{
    std::fprintf(stderr, "zemexp-demo: %s\n", qUtf8Printable(message));
}

// The copy next to the binary wins, so a build directory works without the sources.
QString defaultmodules()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/modules.json");
    return QFileInfo::exists(beside) ? beside : QStringLiteral(ZEMEXP_DEMO_MODULES);
}

int screenshot(mainwindow& window, const QString& path)
{
    window.show();
    of_settle(300);
    QString error;
    const bool written = of_savepng(of_grab(&window), path, &error);
    if (!written)
        complain(error);
    window.explorer()->of_forceclose(); // a restored session may hold edits: a picture asks nothing
    window.close();
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zemexp-demo"));
    QApplication::setApplicationVersion(zemexp::zemexp().of_getversion());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A sample explorer application built on zemexp."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption modulesoption(QStringLiteral("modules"),
                                           QStringLiteral("Read the module table from <file> (JSON)."),
                                           QStringLiteral("file"), defaultmodules());
    const QCommandLineOption screenshotoption(QStringLiteral("screenshot"),
                                              QStringLiteral("Write a picture of the window to <png> and exit."),
                                              QStringLiteral("png"));
    const QCommandLineOption touroption(QStringLiteral("tour"),
                                        QStringLiteral("Walk the scripted tour, one picture per step into "
                                                       "<directory>, and exit."),
                                        QStringLiteral("directory"));
    const QCommandLineOption databaseoption(QStringLiteral("modules-db"),
                                            QStringLiteral("Read the module table from the table \"modules\" of "
                                                           "the SQLite database <file>."),
                                            QStringLiteral("file"));
    const QCommandLineOption langoption(QStringLiteral("lang"),
                                        QStringLiteral("Show the texts in <language> (e.g. de); by default "
                                                       "the one LANG names."),
                                        QStringLiteral("language"));
    const QCommandLineOption freshoption(QStringLiteral("fresh"),
                                         QStringLiteral("Start without restoring the last session."));
    // Not "--session": the toolkit takes that argument for the desktop's session manager.
    const QCommandLineOption sessionoption(QStringLiteral("session-file"),
                                           QStringLiteral("Keep the session in <file> (also with --tour or --screenshot)."),
                                           QStringLiteral("file"));
    const QCommandLineOption serveroption(
        QStringLiteral("modules-sql"),
        QStringLiteral("Read the module table \"modules\" from a database server through the Qt SQL <driver> "
                       "(e.g. QPSQL), with the connection options given as the next argument "
                       "(\"host=... dbname=... user=...\"; the password through PGPASSWORD or ~/.pgpass)."),
        QStringLiteral("driver"));
    const QCommandLineOption roleoption(QStringLiteral("role"),
                                        QStringLiteral("With --modules-sql: only the modules <role> may see "
                                                       "(table \"module_roles\")."),
                                        QStringLiteral("role"));
    parser.addOptions({modulesoption, databaseoption, serveroption, roleoption, screenshotoption, touroption,
                       langoption});
    // Not called "options": the usage line already says "[options]" for the dashed ones.
    parser.addPositionalArgument(QStringLiteral("connection"),
                                 QStringLiteral("With --modules-sql: the connection options."),
                                 QStringLiteral("[connection]"));
    parser.addOptions({freshoption, sessionoption});
    parser.process(app);
    of_installdemotranslations(parser.isSet(langoption) ? QLocale(parser.value(langoption)) : QLocale());
    if (parser.isSet(screenshotoption) && parser.isSet(touroption)) {
        complain(QStringLiteral("--screenshot and --tour cannot be combined"));
        return 2;
    }

    // Two sources of the table would leave one silently unused.
    if (int(parser.isSet(modulesoption)) + int(parser.isSet(databaseoption)) + int(parser.isSet(serveroption)) > 1) {
        complain(QStringLiteral("--modules, --modules-db and --modules-sql cannot be combined: give one source of "
                                "the module table"));
        return 2;
    }
    if (parser.isSet(serveroption) != (parser.positionalArguments().size() == 1) ||
        parser.positionalArguments().size() > 1) {
        complain(parser.isSet(serveroption) ? QStringLiteral("--modules-sql needs the connection options as one argument")
                                            : QStringLiteral("unexpected argument '%1'")
                                                  .arg(parser.positionalArguments().value(0)));
        return 2;
    }
    if (parser.isSet(roleoption) && !parser.isSet(serveroption)) {
        complain(QStringLiteral("--role only applies to --modules-sql"));
        return 2;
    }
    for (const QCommandLineOption* option : {&modulesoption, &databaseoption}) {
        if (parser.isSet(*option) && parser.value(*option).isEmpty()) {
            complain(QStringLiteral("--%1 needs a file name").arg(option->names().constFirst()));
            return 2;
        }
    }

    const QString path = parser.value(modulesoption);
    zemexp::n_svc_ds modules;
    QString error;
    if (modules.of_setdataobject(QStringLiteral("explorer_tree")) != 1) {
        complain(QStringLiteral("the library has no explorer_tree table definition"));
        return 2;
    }
    std::unique_ptr<serverconnection> server;
    if (parser.isSet(serveroption))
        server = std::make_unique<serverconnection>(parser.value(serveroption), parser.positionalArguments().constFirst());
    const int loaded = server ? server->load(modules, parser.isSet(roleoption) ? parser.value(roleoption) : QString(), &error)
                       : parser.isSet(databaseoption)
                           ? modules.of_importsqlite(parser.value(databaseoption), QStringLiteral("modules"), &error)
                           : modules.of_importjsonfile(path, &error);
    if (loaded != 1) {
        complain(error);
        return 2;
    }

    mainwindow window(modules);
    // The scripted modes are reproducible: they keep a session only in a file named for them.
    if (parser.isSet(sessionoption) || !(parser.isSet(touroption) || parser.isSet(screenshotoption))) {
        const QString session = parser.isSet(sessionoption)
                                    ? parser.value(sessionoption)
                                    : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                                          QStringLiteral("/session.json");
        window.of_usesession(session, !parser.isSet(freshoption));
    }
    if (parser.isSet(touroption))
        return demotour(window, parser.value(touroption)).run();
    if (parser.isSet(screenshotoption))
        return screenshot(window, parser.value(screenshotoption));
    // An edited --modules file or --modules-db database refreshes the running window.
    std::unique_ptr<tablewatcher> watcher;
    if (!server) {
        const bool db = parser.isSet(databaseoption);
        const QString file = db ? parser.value(databaseoption) : path;
        watcher = std::make_unique<tablewatcher>(window.explorer(), file, [db, file](zemexp::n_svc_ds& table, QString* why) {
            return db ? table.of_importsqlite(file, QStringLiteral("modules"), why) : table.of_importjsonfile(file, why);
        });
    }
    // A table on a server that notifies its changes (see README) refreshes the running window.
    // The reloads do not wait for the server: the window stays live while the table loads.
    zemexp::n_svc_ds fresh;
    fresh.of_setdataobject(QStringLiteral("explorer_tree"));
    zemexp::sqlmodulewatcher::reloaddone reloadended;
    QObject::connect(&fresh, &zemexp::n_svc_ds::sqlimported, &window, [&](int result, const QString& why) {
        if (result == 1) {
            window.explorer()->of_setmodules(fresh);
            window.explorer()->of_refreshmodules();
        }
        if (reloadended)
            std::exchange(reloadended, nullptr)(result == 1 ? QString() : why);
    });
    zemexp::sqlmodulewatcher live;
    if (server) {
        const QString role = parser.isSet(roleoption) ? parser.value(roleoption) : QString();
        live.of_setasyncreloader([&fresh, &server, &reloadended, role](zemexp::sqlmodulewatcher::reloaddone done) {
            reloadended = std::move(done);
            server->loadasync(fresh, role);
        });
        QObject::connect(&live, &zemexp::sqlmodulewatcher::reloadfailed, &window, [&window](const QString& why) {
            if (zemexp::u_statusbar_explorer* status = window.explorer()->of_getexplorerstatusbar())
                status->of_settext(1, QCoreApplication::translate("main", "The module table was not reloaded: %1").arg(why));
        });
        QObject::connect(&live, &zemexp::sqlmodulewatcher::connectionlost, &window, [&window](const QString& why) {
            if (zemexp::u_statusbar_explorer* status = window.explorer()->of_getexplorerstatusbar())
                status->of_settext(1, QCoreApplication::translate("main", "%1; working with the last module table "
                                                                           "while reconnecting").arg(why));
        });
        live.of_listen(server->database(), QStringLiteral("zemexp_modules")); // a driver without notifications: no live updates
    }
    window.show();
    return QApplication::exec();
}

/*
 * Runs the demo from its command line: the options are read and checked, the module table is
 * loaded from a JSON file, an SQLite database or a server, and the window is built on it. Then one
 * of three modes follows: the tour, a single screenshot, or a normal run in which a watcher
 * reloads the table when its source changes. Bad option combinations and an unreadable table end
 * the program with status 2 before a window exists. The objects live in main and refer to each
 * other, so their order of declaration matters.
 */
#include "capture.h"
#include "language.h"
#include "mainwindow.h"
#include "moduletexts.h"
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

// What the command line asks for. A `...set` flag tells an option given from one left out, also
// where its value is empty.
struct demooptions {
    QLocale language;
    QString modules;  // the JSON table, the default one without --modules
    QString database; // --modules-db
    QString driver;   // --modules-sql
    QStringList positional;
    QString role;
    QString screenshot;
    QString tour;
    QString session;
    bool modulesset = false;
    bool databaseset = false;
    // When this is set, checkoptions has made sure there is exactly one positional argument;
    // connection() relies on that, as constFirst() needs a list that is not empty.
    bool serverset = false;
    bool roleset = false;
    bool screenshotset = false;
    bool tourset = false;
    bool fresh = false;
    bool sessionset = false;

    // The connection options that follow --modules-sql.
    [[nodiscard]] QString connection() const { return positional.constFirst(); }
};

// The options as --help lists them.
struct optiondefinitions {
    // The last argument is a default value: without --modules the parser's value() gives this path
    // while isSet() stays false, so modulesset still tells whether the user chose a file. Working
    // out the default needs the application object, so these definitions must be created after it.
    const QCommandLineOption modules{QStringLiteral("modules"),
                                     QStringLiteral("Read the module table from <file> (JSON)."),
                                     QStringLiteral("file"), defaultmodules()};
    const QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                        QStringLiteral("Write a picture of the window to <png> and exit."),
                                        QStringLiteral("png")};
    const QCommandLineOption tour{QStringLiteral("tour"),
                                  QStringLiteral("Walk the scripted tour, one picture per step into "
                                                 "<directory>, and exit."),
                                  QStringLiteral("directory")};
    const QCommandLineOption database{QStringLiteral("modules-db"),
                                      QStringLiteral("Read the module table from the table \"modules\" of "
                                                     "the SQLite database <file>."),
                                      QStringLiteral("file")};
    const QCommandLineOption lang{QStringLiteral("lang"),
                                  QStringLiteral("Show the texts in <language> (e.g. de); by default "
                                                 "the one LANG names."),
                                  QStringLiteral("language")};
    const QCommandLineOption fresh{QStringLiteral("fresh"),
                                   QStringLiteral("Start without restoring the last session.")};
    // Not "--session": the toolkit takes that argument for the desktop's session manager.
    const QCommandLineOption session{QStringLiteral("session-file"),
                                     QStringLiteral("Keep the session in <file> (also with --tour or --screenshot)."),
                                     QStringLiteral("file")};
    const QCommandLineOption server{
        QStringLiteral("modules-sql"),
        QStringLiteral("Read the module table \"modules\" from a database server through the Qt SQL <driver> "
                       "(e.g. QPSQL), with the connection options given as the next argument "
                       "(\"host=... dbname=... user=modules_reader\", the role scripts/make-modules-db makes; the password "
                       "through PGPASSWORD or ~/.pgpass)."),
        QStringLiteral("driver")};
    const QCommandLineOption role{QStringLiteral("role"),
                                  QStringLiteral("With --modules-sql: only the modules <role> may see "
                                                 "(table \"module_roles\")."),
                                  QStringLiteral("role")};
};

// Reads the command line; --help and --version print their text and exit here.
demooptions readoptions(const QApplication& app)
{
    const optiondefinitions defined;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A sample explorer application built on zemexp."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({defined.modules, defined.database, defined.server, defined.role, defined.screenshot,
                       defined.tour, defined.lang});
    // Not called "options": the usage line already says "[options]" for the dashed ones.
    parser.addPositionalArgument(QStringLiteral("connection"),
                                 QStringLiteral("With --modules-sql: the connection options."),
                                 QStringLiteral("[connection]"));
    parser.addOptions({defined.fresh, defined.session});
    // Also ends the program on an unknown option or a missing value, so the code below sees only
    // options that parsed.
    parser.process(app);

    demooptions o;
    // An option left out gives its default value, or an empty string where it has none; the flag
    // is what tells the two cases apart.
    const auto read = [&parser](const QCommandLineOption& option, bool& set, QString& value) {
        set = parser.isSet(option);
        value = parser.value(option);
    };
    read(defined.modules, o.modulesset, o.modules);
    read(defined.database, o.databaseset, o.database);
    read(defined.server, o.serverset, o.driver);
    read(defined.role, o.roleset, o.role);
    read(defined.screenshot, o.screenshotset, o.screenshot);
    read(defined.tour, o.tourset, o.tour);
    read(defined.session, o.sessionset, o.session);
    o.positional = parser.positionalArguments();
    // QLocale() is the default locale, still the system's at this point because
    // of_installdemotranslations, which changes it, runs after this function.
    o.language = parser.isSet(defined.lang) ? QLocale(parser.value(defined.lang)) : QLocale();
    o.fresh = parser.isSet(defined.fresh);
    return o;
}

// Whether the options make sense together; says what does not.
bool checkoptions(const demooptions& o)
{
    if (o.screenshotset && o.tourset) {
        complain(QStringLiteral("--screenshot and --tour cannot be combined"));
        return false;
    }
    // Two sources of the table would leave one silently unused.
    if (int(o.modulesset) + int(o.databaseset) + int(o.serverset) > 1) {
        complain(QStringLiteral("--modules, --modules-db and --modules-sql cannot be combined: give one source of "
                                "the module table"));
        return false;
    }
    // The first test catches --modules-sql without exactly one argument, and one stray argument
    // without --modules-sql. Two stray arguments without it pass that test (false != false), so
    // the second one catches them. Connection options typed without quotes arrive as several
    // arguments and end up here too.
    if (o.serverset != (o.positional.size() == 1) || o.positional.size() > 1) {
        complain(o.serverset ? QStringLiteral("--modules-sql needs the connection options as one argument")
                             : QStringLiteral("unexpected argument '%1'").arg(o.positional.value(0)));
        return false;
    }
    if (o.roleset && !o.serverset) {
        complain(QStringLiteral("--role only applies to --modules-sql"));
        return false;
    }
    // The flags matter here: an option left out may have an empty value, but one given as
    // "--modules-db=" names no file.
    if ((o.modulesset && o.modules.isEmpty()) || (o.databaseset && o.database.isEmpty())) {
        // At most one of the two can be set, since the check for several sources has already
        // passed, so naming one option is enough.
        complain(QStringLiteral("--%1 needs a file name")
                     .arg(o.modulesset && o.modules.isEmpty() ? QStringLiteral("modules") : QStringLiteral("modules-db")));
        return false;
    }
    return true;
}

// Fills `modules` from the source the options name: the server when there is one, else the SQLite
// database or the JSON file. False, having said why, when the table could not be read.
bool loadtable(const demooptions& o, zemexp::n_svc_ds& modules, const serverconnection* server)
{
    QString error;
    // The result is 1 on success and the importers put their reason in error otherwise. Without
    // --role the server gets a null string in place of a role name.
    const int loaded = server          ? server->load(modules, o.roleset ? o.role : QString(), &error)
                       : o.databaseset ? modules.of_importsqlite(o.database, QStringLiteral("modules"), &error)
                                       : modules.of_importjsonfile(o.modules, &error);
    if (loaded != 1) {
        complain(error);
        return false;
    }
    return true;
}

// The scripted modes are reproducible: they keep a session only in a file named for them.
void usesession(mainwindow& window, const demooptions& o)
{
    if (!o.sessionset && (o.tourset || o.screenshotset))
        return;
    // The writable location contains the application name, so main must set that name before this
    // runs.
    const QString session = o.sessionset ? o.session
                                         : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                                               QStringLiteral("/session.json");
    // With --fresh the window still gets the file name; only the restoring is turned off.
    window.of_usesession(session, !o.fresh);
}

// Returns the exit status of the program: 0 when the picture was written, 1 when not. The window
// is closed in both cases.
int screenshot(mainwindow& window, const QString& path)
{
    window.show();
    // Gives layouts and delayed painting time to finish, otherwise the picture could show a
    // half-built window.
    of_settle(300);
    QString error;
    const bool written = of_savepng(of_grab(&window), path, &error);
    if (!written)
        complain(error);
    window.explorer()->of_forceclose(); // a restored session may hold edits: a picture asks nothing
    window.close();
    return written ? 0 : 1;
}

// An edited --modules file or --modules-db database refreshes the running window.
std::unique_ptr<tablewatcher> watchfile(mainwindow& window, const demooptions& o)
{
    // Only reached without a server, so the source is the database if one was named and the JSON
    // file otherwise. Without --modules that is the default table, which is then watched as well.
    const bool db = o.databaseset;
    const QString file = db ? o.database : o.modules;
    // The captures are copies, so the callback does not depend on the options object. It reads
    // with the same importers as loadtable, and a failed import returns its code with the table
    // untranslated.
    return std::make_unique<tablewatcher>(window.explorer(), file, [db, file](zemexp::n_svc_ds& table, QString* why) {
        const int loaded = db ? table.of_importsqlite(file, QStringLiteral("modules"), why)
                              : table.of_importjsonfile(file, why);
        if (loaded == 1)
            of_translatemoduletable(table); // as the window showed the first one
        return loaded;
    });
}

// A table on a server that notifies its changes (see README) refreshes the running window.
// The reloads do not wait for the server: the window stays live while the table loads.
class livetable {
public:
    // Keeps using window and server after the constructor returns, so both must outlive this
    // object.
    livetable(mainwindow& window, const serverconnection& server, const QString& role);

private:
    // Reloads go into this table, not straight into the explorer, which gets it only after a
    // complete import; a failed reload therefore leaves the shown modules alone.
    zemexp::n_svc_ds m_fresh;
    // The watcher's callback for the reload in progress, empty when none is waiting for an answer.
    zemexp::sqlmodulewatcher::reloaddone m_reloadended;
    // Declared last and so destroyed first, while the table and the callback that its reloader
    // uses still exist.
    zemexp::sqlmodulewatcher m_live;
};

livetable::livetable(mainwindow& window, const serverconnection& server, const QString& role)
{
    // The table needs its definition before the first import, just as main sets it for the initial
    // one.
    m_fresh.of_setdataobject(QStringLiteral("explorer_tree"));
    // Runs when an import ends. The new table is translated and shown first, and only then is the
    // watcher told that the reload is over.
    QObject::connect(&m_fresh, &zemexp::n_svc_ds::sqlimported, &window, [this, &window](int result, const QString& why) {
        if (result == 1) {
            of_translatemoduletable(m_fresh);
            window.explorer()->of_setmodules(m_fresh);
            window.explorer()->of_refreshmodules();
        }
        // An empty string reports success, anything else the reason. The member is emptied before
        // the call, so if the callback starts another reload at once, the new callback stored
        // there is not wiped out afterwards.
        if (m_reloadended)
            std::exchange(m_reloadended, nullptr)(result == 1 ? QString() : why);
    });
    // The role is captured as a copy because main passes a temporary. The callback is stored
    // before the load starts, so the import handler finds it however soon the result comes.
    m_live.of_setasyncreloader([this, &server, role](zemexp::sqlmodulewatcher::reloaddone done) {
        m_reloadended = std::move(done);
        server.loadasync(m_fresh, role);
    });
    // The explorer may have no status bar, in which case the message is dropped. The handlers
    // below copy this lambda, as the local one ends with the constructor.
    const auto say = [&window](const QString& text) {
        if (zemexp::u_statusbar_explorer* status = window.explorer()->of_getexplorerstatusbar())
            status->of_settext(1, text);
    };
    QObject::connect(&m_live, &zemexp::sqlmodulewatcher::reloadfailed, &window, [say](const QString& why) {
        say(QCoreApplication::translate("main", "The module table was not reloaded: %1").arg(why));
    });
    QObject::connect(&m_live, &zemexp::sqlmodulewatcher::connectionlost, &window, [say](const QString& why) {
        say(QCoreApplication::translate("main", "%1; working with the last module table "
                                                "while reconnecting")
                .arg(why));
    });
    // Listening starts last, when the reloader and the message handlers are in place, so no
    // notification can arrive before them.
    m_live.of_listen(server.database(), QStringLiteral("zemexp_modules")); // a driver without notifications: no live updates
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Name and version are set before the options are read, because --version prints them and
    // exits there.
    QApplication::setApplicationName(QStringLiteral("zemexp-demo"));
    QApplication::setApplicationVersion(zemexp::zemexp().of_getversion());
    const demooptions options = readoptions(app);
    // Must come before the window is built, since widgets take their texts when they are created.
    of_installdemotranslations(options.language);
    if (!checkoptions(options))
        return 2;

    zemexp::n_svc_ds modules;
    if (modules.of_setdataobject(QStringLiteral("explorer_tree")) != 1) {
        complain(QStringLiteral("the library has no explorer_tree table definition"));
        return 2;
    }
    // Stays null unless --modules-sql was given, and later code uses that to tell a server from a
    // file. It is declared before the live table, which refers to it, and so is destroyed after
    // it.
    const std::unique_ptr<serverconnection> server = options.serverset
                                                         ? std::make_unique<serverconnection>(options.driver,
                                                                                              options.connection())
                                                         : nullptr;
    if (!loadtable(options, modules, server.get()))
        return 2;

    mainwindow window(modules);
    // Comes before the modes split, so a session named with --session-file also applies to the
    // tour and the screenshot.
    usesession(window, options);
    // The scripted modes return before any watcher is created, so a change to the source cannot
    // alter the pictures halfway.
    if (options.tourset)
        return demotour(window, options.tour).run();
    if (options.screenshotset)
        return screenshot(window, options.screenshot);
    // Exactly one of the two objects below exists: the file watcher without a server, the live
    // table with one. Both are declared after the window they update, so they are destroyed before
    // it.
    const std::unique_ptr<tablewatcher> watcher = server ? nullptr : watchfile(window, options);
    const std::unique_ptr<livetable> live = server
                                                ? std::make_unique<livetable>(window, *server,
                                                                              options.roleset ? options.role : QString())
                                                : nullptr;
    window.show();
    return QApplication::exec();
}

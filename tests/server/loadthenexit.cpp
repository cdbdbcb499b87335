// A host that loads its module table from a server and exits right away, for the test of what a
// load still stuck on a frozen server does to the application's end. It connects (the server
// `argv[1]` names, PGPASSWORD from the environment), says "connected", waits for a line on stdin (the
// test freezes the server meanwhile), loads with a 1 s timeout, prints the message and returns.

#include <zemexp/data/n_svc_ds.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("host"));
    db.setHostName(QString::fromLocal8Bit(argv[1]));
    db.setPort(5432);
    db.setDatabaseName(QStringLiteral("app"));
    db.setUserName(QStringLiteral("zemexp"));
    // Longer than the library's wait at exit: the load's thread is still connecting when it ends.
    db.setConnectOptions(QStringLiteral("connect_timeout=20"));
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 2;
    }
    std::printf("connected\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    zemexp::n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    table.of_setsqltimeout(1000);
    QString why;
    const int result = table.of_importsql(db, QStringLiteral("modules"), &why);
    std::printf("%d %s\n", result, qPrintable(why));
    std::fflush(stdout);
    return 0;
}

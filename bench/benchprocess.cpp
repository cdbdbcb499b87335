/*
 * Readies the process for Qt and picks two option values out of the argument list.
 */
#include "benchprocess.h"

#include <QtGlobal>

namespace zxbench {

namespace {

QtMessageHandler previous = nullptr;

void quiethandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previous)
        previous(type, context, message);
}

} // namespace

void of_prepareprocess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Call once only: a second call would store quiethandler as its own predecessor, and it would
    // then call itself without end.
    previous = qInstallMessageHandler(quiethandler);
}

int of_rowsarg(const QStringList& args, int fallback)
{
    // Skips the program name; a trailing --rows without a value gives the fallback, and a
    // non-numeric value gives 0.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            return args[i + 1].toInt();
    }
    return fallback;
}

QString of_jsonarg(const QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--json"));
    return at >= 1 && at + 1 < args.size() ? args[at + 1] : QString();
}

} // namespace zxbench

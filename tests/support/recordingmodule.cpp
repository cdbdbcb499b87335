#include "recordingmodule.h"

#include <zemexp/framework/moduleregistry.h>

#include <QApplication>

namespace zemexp::test {

QStringList& eventlog()
{
    static QStringList log;
    return log;
}

recordingmodule::recordingmodule(QWidget* parent) : u_explorer(parent)
{
    log("create");
}

recordingmodule::~recordingmodule() = default;

void recordingmodule::log(const char* event)
{
    eventlog().push_back(QString::fromLatin1(event) + QLatin1Char('@') + QString::number(nodeid()));
}

bool recordingmodule::ke_canclose()
{
    log("canclose");
    return canclose;
}

void recordingmodule::ke_explorer_activate()
{
    ++activations;
    log("activate");
    if (onactivate)
        onactivate();
}

int recordingmodule::ke_explorer_closequery()
{
    ++closequeries;
    log("closequery");
    if (onclosequery)
        onclosequery();
    return closequeryanswer;
}

void recordingmodule::ke_explorer_initialize()
{
    log("initialize");
}

int recordingmodule::ke_explorer_selectionchanging()
{
    log("selectionchanging");
    return selectionchanginganswer;
}

QString recordingmodule::ke_getstatustext()
{
    log("getstatustext");
    return statustext;
}

QString recordingmodule::ke_overridetitle()
{
    log("overridetitle");
    return u_explorer::ke_overridetitle();
}

bool recordingmodule::ke_overridestatusbar(u_statusbar* /*auo_statusbar*/)
{
    log("overridestatusbar");
    return overridestatus;
}

void recordingmodule::ke_explorer_gotfocus()
{
    focusatgotfocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    log("gotfocus");
}

void recordingmodule::ke_postopen()
{
    u_explorer::ke_postopen();
    log("postopen");
}

staticrecordingmodule::staticrecordingmodule(QWidget* parent) : recordingmodule(parent)
{
    staticclass = true;
}

void registertestmodules()
{
    registerModule<recordingmodule>(QStringLiteral("u_rec"));
    registerModule<staticrecordingmodule>(QStringLiteral("u_rec_static"));
}

} // namespace zemexp::test

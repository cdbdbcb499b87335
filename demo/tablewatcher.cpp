#include "tablewatcher.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/panes/u_statusbar_explorer.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

tablewatcher::tablewatcher(zemexp::n_explorer* explorer, const QString& path, loader load, QObject* parent)
    : QObject(parent), m_explorer(explorer), m_path(QFileInfo(path).absoluteFilePath()), m_load(std::move(load))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(200);
    connect(&m_settle, &QTimer::timeout, this, [this] { of_reload(); });
    // The directory too: an editor that saves by writing a new file and renaming it over the old
    // one leaves a watch on the old file with nothing to watch.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    watch();
}

void tablewatcher::watch()
{
    // A watch stays on the file it was set on, wherever the path points later: one set through a
    // link onto a device would outlive the regular file put in its place and miss its edits. Only
    // a regular file is watched (a device's writes are not edits of the table).
    struct stat st {};
    const bool regular = ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    const std::pair<quint64, quint64> now = regular ? std::pair<quint64, quint64>(st.st_dev, st.st_ino)
                                                    : std::pair<quint64, quint64>(0, 0);
    if (m_watcher.files().contains(m_path) && now != m_watched)
        m_watcher.removePath(m_path);
    if (regular && !m_watcher.files().contains(m_path) && m_watcher.addPath(m_path))
        m_watched = now;
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(dir))
        m_watcher.addPath(dir);
}

int tablewatcher::of_reload()
{
    watch();
    if (!m_explorer)
        return -1;
    zemexp::n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    QString error;
    if (m_load(table, &error) != 1) {
        m_error = error;
        if (zemexp::u_statusbar_explorer* status = m_explorer->of_getexplorerstatusbar())
            status->of_settext(1, tr("The module table was not reloaded: %1").arg(error));
        Q_EMIT failed(error);
        return -1;
    }
    m_error.clear();
    m_explorer->of_setmodules(table);
    m_explorer->of_refreshmodules();
    Q_EMIT reloaded();
    return 1;
}

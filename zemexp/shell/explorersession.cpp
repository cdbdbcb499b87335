#include "explorersession.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zemexp {

namespace {

// Replaces the file atomically; the reason when it could not.
QString writefile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return explorersession::tr("cannot create the folder %1").arg(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

explorersession::explorersession(n_explorer* explorer, QString path, QObject* parent)
    : QObject(parent), m_explorer(explorer), m_path(std::move(path))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(interval);
    m_writer.setMaxThreadCount(1);
    connect(&m_timer, &QTimer::timeout, this, [this] { of_savebackground(); });
    if (!m_explorer)
        return;
    connect(m_explorer, &n_explorer::statechanged, this, &explorersession::schedule);
    if (u_tv_explorer* tree = m_explorer->of_getexplorertreeview()) {
        connect(tree, &QTreeView::expanded, this, &explorersession::schedule);
        connect(tree, &QTreeView::collapsed, this, &explorersession::schedule);
    }
    if (u_splitcontainer_explorer* splitter = m_explorer->of_getexplorersplitter())
        connect(splitter, &QSplitter::splitterMoved, this, &explorersession::schedule);
}

explorersession::~explorersession()
{
    m_writer.waitForDone(); // a write in flight finishes; its report is dropped with this object
}

void explorersession::of_setenabled(bool ab_enabled)
{
    m_enabled = ab_enabled;
    if (!m_enabled)
        m_timer.stop();
}

void explorersession::schedule()
{
    // A burst of changes costs one write, a second after its first change.
    if (m_enabled && m_following && !m_timer.isActive())
        m_timer.start();
}

void explorersession::warn(const QString& text, bool logged)
{
    if (!logged)
        qWarning("zemexp: %s", qUtf8Printable(text));
    Q_EMIT warning(text);
}

int explorersession::of_restore()
{
    if (!m_enabled || !m_explorer || !QFileInfo::exists(m_path))
        return -1;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("The last session could not be read from %1: %2").arg(m_path, file.errorString()), false);
        return -1;
    }
    QString problem;
    const std::optional<QVariantMap> state = explorerstate::of_parse(file.readAll(), &problem);
    if (!state) {
        warn(tr("The last session in %1 was not restored: %2").arg(m_path, problem), false);
        return -1;
    }
    const int result = m_explorer->of_restorestate(*state, &problem);
    // The controller has logged it; the host may show it.
    if (result < 0)
        warn(tr("The last session in %1 was not restored: %2").arg(m_path, problem), true);
    else if (result == 0)
        warn(tr("The last session was restored in part: %1").arg(problem), true);
    // What was restored is on disk already; a partial restore is not written back until the user
    // changes something, so that modules skipped this time are not forgotten at once.
    m_timer.stop();
    return result;
}

int explorersession::of_save()
{
    m_timer.stop();
    if (!m_enabled || !m_explorer)
        return -1;
    of_flush(); // an older state must not land after this one
    const QString error = writefile(m_path, m_explorer->of_getstate().of_encode());
    written(error);
    return error.isEmpty() ? 1 : -1;
}

int explorersession::of_savebackground()
{
    m_timer.stop();
    if (!m_enabled || !m_explorer)
        return -1;
    m_writer.start([this, path = m_path, bytes = m_explorer->of_getstate().of_encode()] {
        const QString error = writefile(path, bytes);
        // Delivered on the window's thread, or dropped if this object is gone by then.
        QMetaObject::invokeMethod(this, [this, error] { written(error); }, Qt::QueuedConnection);
    });
    return 1;
}

void explorersession::of_flush()
{
    m_writer.waitForDone();
}

void explorersession::written(const QString& error)
{
    if (error.isEmpty()) {
        m_writefailed = false;
        return;
    }
    if (!m_writefailed)
        warn(tr("The session could not be saved to %1: %2").arg(m_path, error), false);
    m_writefailed = true;
}

int explorersession::of_close()
{
    const int result = of_save();
    m_following = false;
    m_timer.stop();
    return result;
}

void explorersession::of_resume()
{
    m_following = true;
    schedule();
}

} // namespace zemexp

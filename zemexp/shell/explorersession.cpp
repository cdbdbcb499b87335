#include "explorersession.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/import/importfile_p.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QLocale>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThreadPool>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>

namespace zemexp {

namespace {

// Saving replaces the file by renaming a new one onto it, which would put a plain file where a
// device, a pipe or a folder was (a link to /dev/null is the usual way to switch saving off).
// Only a regular file, or nothing yet, is replaced.
QString notreplaceable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return {}; // nothing there yet
    if (::stat(native.constData(), &st) != 0)
        return explorersession::tr("it is a link to nothing");
    if (S_ISDIR(st.st_mode))
        return explorersession::tr("it is a folder");
    if (!S_ISREG(st.st_mode))
        return explorersession::tr("it is not a regular file (a device, pipe or socket is never replaced)");
    return {};
}

// Reads the whole file, refusing anything but a regular file of a size a session can have,
// without ever waiting on it.
QString readfile(const QString& path, QByteArray& bytes)
{
    importfile file(path, explorerstate::maxbytes);
    if (!file.of_isopen())
        return file.of_error();
    bytes.resize(file.of_size());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.of_read(bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return file.of_error();
        if (n == 0)
            break; // it shrank while being read: what is there is read
        done += n;
    }
    bytes.truncate(done);
    return {};
}

// Replaces the file atomically; the reason when it could not.
QString writefile(const QString& path, const QByteArray& bytes)
{
    if (QString why = notreplaceable(path); !why.isEmpty())
        return why;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return explorersession::tr("cannot create the folder %1").arg(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // A short write on a full disk sets no error of its own ("Unknown error"); the disk says why.
        const QStorageInfo disk(info.absolutePath());
        if (disk.isValid() && disk.bytesAvailable() < bytes.size())
            return explorersession::tr("the disk is full (%1 needed, %2 free)")
                .arg(QLocale().formattedDataSize(bytes.size()), QLocale().formattedDataSize(disk.bytesAvailable()));
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : explorersession::tr("only part of the file could be written");
    }
    return {};
}

} // namespace

struct explorersession::Private {
    Private(n_explorer* e, QString p) : explorer(e), path(std::move(p)) {}

    QPointer<n_explorer> explorer;
    QString path;
    QTimer timer;
    bool enabled = true;
    bool following = true;
    bool writefailed = false;
    bool waitingforidle = false; // a periodic write waits for a module that is asking the user
    QThreadPool writer;          // one thread: writes land in the order they were gathered
};

explorersession::explorersession(n_explorer* explorer, QString path, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(explorer, std::move(path)))
{
    d->timer.setSingleShot(true);
    d->timer.setInterval(interval);
    d->writer.setMaxThreadCount(1);
    connect(&d->timer, &QTimer::timeout, this, &explorersession::periodicwrite);
    if (!d->explorer)
        return;
    connect(d->explorer, &n_explorer::statechanged, this, &explorersession::schedule);
    connect(d->explorer, &n_explorer::cleanedup, this, &explorersession::writelast);
    if (u_tv_explorer* tree = d->explorer->of_getexplorertreeview()) {
        connect(tree, &QTreeView::expanded, this, &explorersession::schedule);
        connect(tree, &QTreeView::collapsed, this, &explorersession::schedule);
    }
    if (u_splitcontainer_explorer* splitter = d->explorer->of_getexplorersplitter())
        connect(splitter, &QSplitter::splitterMoved, this, &explorersession::schedule);
}

explorersession::~explorersession()
{
    d->writer.waitForDone(); // a write in flight finishes; its report is dropped with this object
}

QString explorersession::of_path() const
{
    return d->path;
}

bool explorersession::of_isenabled() const
{
    return d->enabled;
}

bool explorersession::of_ispending() const
{
    return d->timer.isActive();
}

void explorersession::of_setenabled(bool ab_enabled)
{
    d->enabled = ab_enabled;
    if (!d->enabled)
        d->timer.stop();
}

void explorersession::periodicwrite()
{
    // Gathering the state asks every module for its own (ke_savestate): not while one of them is in
    // the middle of an event, asking the user. The write waits for that call to return, once.
    if (!d->explorer || !d->explorer->of_isbusy()) {
        of_savebackground();
        return;
    }
    if (std::exchange(d->waitingforidle, true))
        return;
    d->explorer->of_whenidle(this, [this] {
        d->waitingforidle = false;
        if (d->following) // the window may have closed meanwhile: its last state is written already
            of_savebackground();
    });
}

void explorersession::schedule()
{
    // A burst of changes costs one write, a second after its first change.
    if (d->enabled && d->following && !d->timer.isActive() && !d->waitingforidle)
        d->timer.start();
}

void explorersession::warn(const QString& text, bool logged)
{
    if (!logged)
        qWarning("zemexp: %s", qUtf8Printable(text));
    Q_EMIT warning(text);
}

int explorersession::of_restore()
{
    // (A link to nothing counts as no file: saving is switched off that way too.)
    if (!d->enabled || !d->explorer || !QFileInfo::exists(d->path))
        return -1;
    QByteArray bytes;
    if (const QString error = readfile(d->path, bytes); !error.isEmpty()) {
        warn(tr("The last session could not be read: %1 %2").arg(d->path, error), false);
        return -1;
    }
    QString problem;
    const std::optional<QVariantMap> state = explorerstate::of_parse(bytes, &problem);
    if (!state) {
        warn(tr("The last session in %1 was not restored: %2").arg(d->path, problem), false);
        return -1;
    }
    const int result = d->explorer->of_restorestate(*state, &problem);
    // The controller has logged it; the host may show it.
    if (result < 0)
        warn(tr("The last session in %1 was not restored: %2").arg(d->path, problem), true);
    else if (result == 0)
        warn(tr("The last session was restored in part: %1").arg(problem), true);
    // What was restored is on disk already; a partial restore is not written back until the user
    // changes something, so that modules skipped this time are not forgotten at once.
    d->timer.stop();
    return result;
}

int explorersession::of_save()
{
    d->timer.stop();
    if (!d->enabled || !d->explorer)
        return -1;
    of_flush(); // an older state must not land after this one
    const QString error = writefile(d->path, d->explorer->of_getstate().of_encode());
    written(error);
    return error.isEmpty() ? 1 : -1;
}

int explorersession::of_savebackground()
{
    d->timer.stop();
    if (!d->enabled || !d->explorer)
        return -1;
    d->writer.start([this, path = d->path, bytes = d->explorer->of_getstate().of_encode()] {
        const QString error = writefile(path, bytes);
        // Delivered on the window's thread, or dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, error] { written(error); }, Qt::QueuedConnection);
    });
    return 1;
}

void explorersession::of_flush()
{
    d->writer.waitForDone();
}

void explorersession::written(const QString& error)
{
    if (error.isEmpty()) {
        d->writefailed = false;
        return;
    }
    if (!d->writefailed)
        warn(tr("The session could not be saved to %1: %2").arg(d->path, error), false);
    d->writefailed = true;
}

int explorersession::of_close()
{
    // What is waiting is written, so the file is the window as it is before anybody is asked; the
    // state the close questions leave is written when of_cleanup has closed everything.
    const bool pending = d->timer.isActive() || d->waitingforidle;
    d->following = false;
    d->timer.stop();
    if (pending)
        return of_save();
    return d->enabled && d->explorer ? 1 : -1;
}

int explorersession::of_closeexplorer()
{
    if (!d->explorer)
        return 1;
    of_close();
    if (d->explorer->of_cleanup() == -1) {
        of_resume();
        return -1;
    }
    return 1;
}

void explorersession::writelast(const explorerstate& state)
{
    d->timer.stop();
    if (!d->enabled)
        return;
    of_flush(); // an older state must not land after this one
    written(writefile(d->path, state.of_encode()));
}

void explorersession::of_resume()
{
    d->following = true;
    schedule();
}

} // namespace zemexp

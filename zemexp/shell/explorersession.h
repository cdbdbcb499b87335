#pragma once

#include <zemexp/controller/explorerstate.h>
#include <zemexp/zemexp_export.h>

#include <QObject>
#include <QString>

#include <memory>

namespace zemexp {

class n_explorer;

/// Keeps one explorer's state in a file, so that the window comes back as the user left it, also
/// after a crash. It writes shortly after each change (from a timer, at most once a second, never
/// inside the change itself; the window's thread only gathers the state, a worker writes it) and
/// when asked; every write replaces the file atomically, and only a regular file is replaced (a
/// link to /dev/null switches saving off). When `of_cleanup` has closed every module, the state its
/// close questions left is written last. Create it after the panes are registered.
/// `explorerwindow::of_setsessionfile` does all of this in one call.
///
///     m_session = new zemexp::explorersession(&m_explorer, path, this);
///     m_session->of_restore();                       // after of_populatemodules
///     // closeEvent: if (m_session->of_closeexplorer() == -1) event->ignore();
class ZEMEXP_EXPORT explorersession : public QObject {
    Q_OBJECT
public:
    /// The least time between two writes that follow changes, in milliseconds.
    static constexpr int interval = 1000;

    explicit explorersession(n_explorer* explorer, QString path, QObject* parent = nullptr);
    ~explorersession() override;

    [[nodiscard]] QString of_path() const;
    /// Off: restores nothing and writes nothing (a host's switch, e.g. a "fresh start" option).
    void of_setenabled(bool ab_enabled);
    [[nodiscard]] bool of_isenabled() const;
    /// True while a write is waiting for its timer.
    [[nodiscard]] bool of_ispending() const;

    /// Restores the saved state. 1 applied, 0 partly applied, −1 nothing applied (no file, switched
    /// off, or a file that cannot be used: one warning naming it). Only a regular file of at most
    /// `explorerstate::maxbytes` is read; a pipe or device is refused without waiting on it.
    int of_restore();
    /// Writes the state now and waits for it. 1, or −1 when the file cannot be written (one warning
    /// until a write succeeds again; the application goes on).
    int of_save();
    /// Gathers the state now and has a worker thread write it (what the timer does). 1 handed over,
    /// −1 switched off; a failed write warns when it is over.
    int of_savebackground();
    /// Waits until the writes handed to the worker are done.
    void of_flush();
    /// For the window's close event, before `of_cleanup`: writes what is waiting now and stops
    /// following, so the modules closing on the way out are not saved as the session; the state
    /// `of_cleanup` leaves is written when it has closed everything. 1, −1 when a write failed.
    int of_close();
    /// Follows changes again (after a refused close) and writes soon.
    void of_resume();
    /// The whole close sequence for a close event: `of_close`, `of_cleanup`, and `of_resume` when
    /// a module refused. 1 closed (the state the close questions left is written), −1 refused (the
    /// file is as it was; the session follows again).
    int of_closeexplorer();

Q_SIGNALS:
    /// A saved state could not be used, or the file could not be written (also sent to qWarning).
    void warning(const QString& text);

private:
    void schedule();
    void periodicwrite();
    void warn(const QString& text, bool logged);
    void written(const QString& error);
    void writelast(const explorerstate& state);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

namespace zemexp {
class n_explorer;
class n_svc_ds;
} // namespace zemexp

/// Watches the file the module table came from (a JSON file or an SQLite database) and refreshes
/// the explorer when it changes: the user keeps their place. A file that fails to load leaves the
/// running table as it was and says why in the status bar.
class tablewatcher : public QObject {
    Q_OBJECT
public:
    /// Fills the table from the file; 1, or anything else with the reason in `error`.
    using loader = std::function<int(zemexp::n_svc_ds& table, QString* error)>;

    tablewatcher(zemexp::n_explorer* explorer, const QString& path, loader load, QObject* parent = nullptr);

    /// Reloads now (the watcher calls it shortly after the file changed). 1 refreshed, −1 not.
    int of_reload();
    [[nodiscard]] QString of_lasterror() const { return m_error; }

Q_SIGNALS:
    /// The explorer shows the file's new table.
    void reloaded();
    /// The file changed but could not be loaded; the explorer keeps its table.
    void failed(const QString& error);

private:
    void watch();

    QPointer<zemexp::n_explorer> m_explorer;
    QString m_path;
    loader m_load;
    QFileSystemWatcher m_watcher;
    QTimer m_settle; // editors write a file in several steps (or replace it): reload once they are done
    QString m_error;
    // The file the watch is on (device and inode): the path may come to name another one.
    std::pair<quint64, quint64> m_watched{0, 0};
};

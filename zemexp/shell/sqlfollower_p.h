#pragma once

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/import/sqlmodulewatcher.h>

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

class QSqlDatabase;

namespace zemexp {

class explorerview;

/// An `explorerview`'s module table on a database server, followed: read once, then read again
/// without waiting whenever the server notifies a change, each new table handed to the view's
/// controller and the tree refreshed (the user keeps their place).
class sqlfollower : public QObject {
public:
    explicit sqlfollower(explorerview& view);
    ~sqlfollower() override;
    sqlfollower(const sqlfollower&) = delete;
    sqlfollower& operator=(const sqlfollower&) = delete;

    /// Reads the table (`ab_table`: `as_text` names it) or query (`as_text` with `bindings`) over
    /// `db`, shows it and listens on `as_channel`. 1; −1 with the reason in `error` when it could not
    /// be read (the tree left as it was) or the connection cannot listen (the table shown).
    int of_follow(const QSqlDatabase& db, bool ab_table, const QString& as_text, const QVariantList& bindings,
                  const QString& as_channel, QString* error);
    [[nodiscard]] sqlmodulewatcher& of_watcher() { return m_watcher; }

private:
    /// Starts reading the table again; `done` is told how it went.
    void reload(sqlmodulewatcher::reloaddone done);
    /// A fresh table for reloads; the one before goes, and its load in flight with it, unheard.
    void renewtable();
    /// A reload's import ended.
    void imported(int ai_result, const QString& as_message);

    explorerview& m_view;
    QString m_connection; // by name: the host may remove and add it again
    bool m_table = true;
    QString m_text;
    QVariantList m_bindings;
    std::unique_ptr<n_svc_ds> m_fresh;   // the table a reload reads; a new one for each source
    sqlmodulewatcher::reloaddone m_done; // the reload in flight's answer
    sqlmodulewatcher m_watcher;          // goes first: it stops listening before the table goes
};

} // namespace zemexp

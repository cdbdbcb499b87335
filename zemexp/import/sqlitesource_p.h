#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;
struct sqlite3;

namespace zemexp {

/// One read-only connection to an SQLite file for the length of an import. Only a regular file is
/// opened; while it is open an authorizer lets statements read and nothing else, and a query is
/// checked by SQLite itself before it runs (one statement, read-only). The connection is removed
/// afterwards.
class sqlitesource {
public:
    /// `ab_immutable`: the caller promises that nothing writes the file while the shell reads it, so
    /// SQLite opens it without locks or side files (-shm, -wal).
    sqlitesource(const QString& as_path, bool ab_immutable, qint64 al_limit);
    ~sqlitesource();
    sqlitesource(const sqlitesource&) = delete;
    sqlitesource& operator=(const sqlitesource&) = delete;

    /// Empty when the database is open; else what is wrong, in the words a host developer needs.
    [[nodiscard]] const QString& of_error() const { return m_error; }
    [[nodiscard]] QSqlDatabase of_db() const;
    /// Empty when `as_query` is exactly one statement that only reads, with that statement's text in
    /// `statementtext` (trailing blanks and comments dropped); else why it may not run.
    [[nodiscard]] QString of_checkquery(const QString& as_query, QString* statementtext) const;
    /// A fault of the database as the user should read it (a journal left by a stopped writer is named).
    [[nodiscard]] QString of_explain(const QString& as_why) const;

    /// SQLite's handle behind a Qt connection; nullptr for another driver.
    [[nodiscard]] static sqlite3* of_nativehandle(const QSqlDatabase& db);
    /// While it lives, statements prepared on `handle` may only read (an authorizer; the previous one
    /// is not restored, as Qt sets none).
    class readonlyscope {
    public:
        explicit readonlyscope(sqlite3* handle);
        ~readonlyscope();
        readonlyscope(const readonlyscope&) = delete;
        readonlyscope& operator=(const readonlyscope&) = delete;

    private:
        sqlite3* m_handle;
    };
    /// `of_checkquery` on any handle.
    [[nodiscard]] static QString of_checkquery(sqlite3* handle, const QString& as_query, QString* statementtext);

private:
    QString m_path;
    QString m_name;
    QString m_error;
    sqlite3* m_handle = nullptr;
    std::optional<readonlyscope> m_readonly;
};

} // namespace zemexp

#pragma once

#include <zemexp/zemexp_export.h>

#include <QString>

namespace zemexp {

/// A file opened for an import: only a regular file is accepted, checked without blocking (a FIFO or a
/// device is refused before anything waits on it or reads it without end), and no more than a limit of
/// bytes is ever read. Messages say what is wrong with the file, without its name (the caller adds it).
class ZEMEXP_EXPORT importfile {
public:
    importfile(const QString& as_path, qint64 al_limit);
    ~importfile();
    importfile(const importfile&) = delete;
    importfile& operator=(const importfile&) = delete;

    /// True when the file is open for reading; otherwise `of_error()` says why.
    [[nodiscard]] bool of_isopen() const { return m_fd >= 0; }
    [[nodiscard]] const QString& of_error() const { return m_error; }
    /// The file's size when it was opened.
    [[nodiscard]] qint64 of_size() const { return m_size; }
    /// Reads up to `al_max` bytes into `buffer`: the count read, 0 at the end, −1 on a fault or when the
    /// file grew past the limit (`of_error()` says which).
    qint64 of_read(char* buffer, qint64 al_max);
    /// Goes back to the start, to read the file once more. False on a fault (`of_error()` says it).
    bool of_rewind();

    /// Checks that `as_path` names a regular file no larger than `al_limit` bytes, without blocking.
    /// Empty when it does, else what is wrong.
    [[nodiscard]] static QString of_check(const QString& as_path, qint64 al_limit);
    /// "1 GiB", "300 MiB", "12,345 bytes": a size as a message shows it.
    [[nodiscard]] static QString of_sizetext(qint64 al_bytes);

private:
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_limit = 0;
    qint64 m_read = 0;
    QString m_error;
};

} // namespace zemexp

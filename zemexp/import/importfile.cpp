/*
 * Opens a path for import and lets its bytes be read only while the file is a regular one within a
 * byte limit. The constructor opens without blocking, then judges the open descriptor, so the file
 * checked is the very one read later. Any refusal leaves the descriptor at -1 and the reason in
 * the error text, which the read and rewind calls then rely on. The static check runs that same
 * constructor and keeps only the text.
 */
#include "importfile_p.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemexp {

namespace {

QString systemerror(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// What is wrong with a file that is open as `fd`; empty for a regular file within the limit.
QString describe(int fd, qint64 limit, qint64* size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return QStringLiteral("cannot be read: ") + systemerror(errno);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("is a directory, not a file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a regular file (a pipe, socket or device cannot be imported)");
    // A file of exactly the limit passes. With a limit of 1 GiB, one byte more gives "is 1.0 GiB,
    // 1 byte larger than the read limit of 1 GiB".
    if (st.st_size > limit)
        // By how much, too: rounded, a size just over the limit reads like the limit itself.
        return QStringLiteral("is %1, %2 larger than the read limit of %3")
            .arg(importfile::of_sizetext(st.st_size), importfile::of_sizetext(st.st_size - limit),
                 importfile::of_sizetext(limit));
    if (size)
        *size = st.st_size;
    return {};
}

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
int opennonblocking(const QString& path, QString* error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("no file name given");
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    // A signal can interrupt the call before it opens anything; that is no fault of the file, so
    // it is tried again.
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        *error = errno == ENOENT ? QStringLiteral("no such file")
                                 : QStringLiteral("cannot be read: ") + systemerror(errno);
    return fd;
}

} // namespace

importfile::importfile(const QString& as_path, qint64 al_limit) : m_limit(al_limit)
{
    m_fd = opennonblocking(as_path, &m_error);
    if (m_fd < 0)
        return;
    m_error = describe(m_fd, m_limit, &m_size);
    if (!m_error.isEmpty()) {
        ::close(m_fd);
        // Marks the file as not open, and keeps the destructor from closing the descriptor a
        // second time.
        m_fd = -1;
        return;
    }
    // A regular file never blocks, so reads can go back to blocking mode.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
}

importfile::~importfile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 importfile::of_read(char* buffer, qint64 al_max)
{
    if (m_fd < 0)
        return -1;
    ssize_t n = 0;
    do {
        n = ::read(m_fd, buffer, static_cast<size_t>(al_max));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_error = QStringLiteral("cannot be read: ") + systemerror(errno);
        return -1;
    }
    m_read += n;
    // The sum runs over all reads since the start or the last rewind, so once past the limit,
    // further reads fail too. The buffer has already been written by then.
    if (m_read > m_limit) { // it grew while being read
        m_error = QStringLiteral("grew past the read limit of %1 while being read").arg(of_sizetext(m_limit));
        return -1;
    }
    return n;
}

bool importfile::of_rewind()
{
    if (m_fd < 0)
        return false;
    if (::lseek(m_fd, 0, SEEK_SET) != 0) {
        m_error = QStringLiteral("cannot be read: ") + systemerror(errno);
        return false;
    }
    // Without this a second pass would add to the first: a 600 MiB file under a 1 GiB limit would
    // be refused midway.
    m_read = 0;
    return true;
}

QString importfile::of_check(const QString& as_path, qint64 al_limit)
{
    const importfile file(as_path, al_limit);
    return file.m_error;
}

QString importfile::of_sizetext(qint64 al_bytes)
{
    constexpr qint64 mib = qint64(1) << 20;
    constexpr qint64 gib = qint64(1) << 30;
    // Whole multiples print without a decimal: 2 GiB gives "2 GiB", 1536 MiB gives "1.5 GiB".
    if (al_bytes >= gib && al_bytes % gib == 0)
        return QStringLiteral("%1 GiB").arg(al_bytes / gib);
    if (al_bytes >= gib)
        return QStringLiteral("%1 GiB").arg(static_cast<double>(al_bytes) / gib, 0, 'f', 1);
    if (al_bytes >= mib && al_bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(al_bytes / mib);
    if (al_bytes >= mib)
        return QStringLiteral("%1 MiB").arg(static_cast<double>(al_bytes) / mib, 0, 'f', 1);
    return al_bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(al_bytes);
}

} // namespace zemexp

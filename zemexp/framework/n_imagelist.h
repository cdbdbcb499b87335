#pragma once

#include <zemexp/zemexp_export.h>

#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zemexp {

/// A named list of images, numbered from 1. Each image name resolves once to an icon: the desktop's
/// icon theme first, a standard style icon as fallback.
class ZEMEXP_EXPORT n_imagelist {
public:
    n_imagelist(QString as_name, QSize size);
    ~n_imagelist();
    n_imagelist(const n_imagelist& other);
    n_imagelist& operator=(const n_imagelist& other);
    n_imagelist(n_imagelist&& other) noexcept;
    n_imagelist& operator=(n_imagelist&& other) noexcept;

    /// The list registered under `as_name` ("imgcommon16", "imgcommon24", or one a host added);
    /// nullptr when there is none. Lists live as long as the application.
    static n_imagelist* of_getlist(const QString& as_name);
    /// Registers a list of the host's own, or returns the existing one of that name.
    static n_imagelist* of_addlist(const QString& as_name, QSize size);

    /// Appends an image name (with an icon of the host's, or resolved by name) and returns its index;
    /// a name already in the list returns its index.
    int of_addimage(const QString& as_imagename, const QIcon& icon = {});

    /// Index of an image name, 0 when the list does not hold it.
    [[nodiscard]] int of_getindex(const QString& as_imagename) const;
    /// Resolves a picture column value: an image name of this list or a number in range; 0 otherwise.
    [[nodiscard]] int of_resolve(const QString& as_value) const;
    /// The icon at a 1-based index; a null icon outside the list.
    [[nodiscard]] QIcon of_geticon(int ai_index) const;
    /// The icon of an image name; a null icon when the list does not hold it.
    [[nodiscard]] QIcon of_geticon(const QString& as_imagename) const;
    /// The number of images.
    [[nodiscard]] int of_count() const { return static_cast<int>(imagename.size()); }

    /// Resolves an image name to an icon without a list (theme, then standard style icon).
    static QIcon of_resolveicon(const QString& as_imagename);

    QString name;                   ///< the list's name
    QSize size;                     ///< the size the list's images are meant to be drawn at
    std::vector<QString> imagename; ///< image names; imagename[0] is index 1

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

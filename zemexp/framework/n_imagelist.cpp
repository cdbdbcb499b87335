/*
 * Keeps named lists of images numbered from 1 and turns an image name into an icon as late as
 * possible. Each list holds names and icons side by side; an icon left null is looked up by name
 * on first request and then stored. That lookup goes through one cache shared by all lists, and
 * for the built-in names it yields an icon that does its real work only when drawn. The lists
 * themselves sit in a registry created on first access.
 */
#include "n_imagelist.h"

#include <zemexp/framework/drawniconengine_p.h>
#include <zemexp/framework/lazyiconengine_p.h>

#include <QApplication>
#include <QHash>
#include <QStyle>

#include <algorithm>
#include <map>
#include <memory>

namespace zemexp {

namespace {

// Ties a picture name to its theme icon name and to the fallback for themes that lack it. A drawn
// shape, when set, is used in place of the style's icon.
struct knownimage {
    const char* name;
    const char* theme;
    QStyle::StandardPixmap fallback;
    int drawn = -1; // a drawniconengine shape when the style's icon exists only small
};

// The images every list starts with; their order fixes the picture numbers hosts may use.
constexpr knownimage knownimages[] = {
    {"FOLDER", "folder", QStyle::SP_DirIcon},
    {"FOLDER_OPEN", "folder-open", QStyle::SP_DirIcon}, // the style's open folder is another family, and small
    {"DOCUMENT", "text-x-generic", QStyle::SP_FileIcon},
    {"HOME", "go-home", QStyle::SP_DirHomeIcon},
    {"TABLE", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"CHART", "x-office-presentation", QStyle::SP_FileDialogContentsView},
    {"USERS", "system-users", QStyle::SP_FileDialogInfoView},
    {"SETTINGS", "preferences-system", QStyle::SP_DialogResetButton},
    {"STOP", "dialog-error", QStyle::SP_MessageBoxCritical, static_cast<int>(drawniconengine::shape::stop)},
    {"ARROW_LEFT", "go-previous", QStyle::SP_ArrowBack},
    {"ARROW_RIGHT", "go-next", QStyle::SP_ArrowForward},
    {"ARROW_GREEN_UP", "go-up", QStyle::SP_ArrowUp},
    {"FOLDERS", "view-list-tree", QStyle::SP_DirIcon},
    {"WINDOW_REMOVE", "window-close", QStyle::SP_DialogCloseButton, static_cast<int>(drawniconengine::shape::remove)},
    {"EDIT", "document-edit", QStyle::SP_FileDialogListView},
    {"INFO", "dialog-information", QStyle::SP_MessageBoxInformation, static_cast<int>(drawniconengine::shape::info)},
    {"WARNING", "dialog-warning", QStyle::SP_MessageBoxWarning, static_cast<int>(drawniconengine::shape::warning)},
    {"SAVE", "document-save", QStyle::SP_DialogSaveButton},
    {"TRASH", "user-trash", QStyle::SP_TrashIcon},
    {"DRIVE", "drive-harddisk", QStyle::SP_DriveCDIcon},
};

// The two common lists are built on the first call. Lists are held by pointer, so the addresses
// handed out stay valid when more lists are added.
std::map<QString, std::unique_ptr<n_imagelist>>& registry()
{
    static std::map<QString, std::unique_ptr<n_imagelist>> lists = [] {
        std::map<QString, std::unique_ptr<n_imagelist>> m;
        m.emplace(QStringLiteral("imgcommon16"),
                  std::make_unique<n_imagelist>(QStringLiteral("imgcommon16"), QSize(16, 16)));
        m.emplace(QStringLiteral("imgcommon24"),
                  std::make_unique<n_imagelist>(QStringLiteral("imgcommon24"), QSize(24, 24)));
        return m;
    }();
    return lists;
}

} // namespace

// Kept in step with `imagename`: the same position in both belongs to the same picture, and both
// have the same length.
struct n_imagelist::Private {
    std::vector<QIcon> m_icons; // one per image name; a null one is resolved on first use
};

// The known images come first in every list, so with 20 of them FOLDER is 1, DRIVE is 20 and the
// first name a host adds becomes 21.
n_imagelist::n_imagelist(QString as_name, QSize asize)
    : name(std::move(as_name)), size(asize), d(std::make_unique<Private>())
{
    for (const auto& k : knownimages)
        of_addimage(QString::fromLatin1(k.name));
}

n_imagelist::~n_imagelist() = default;

// The private part is copied, not shared: icons resolved or replaced in one list later do not show
// up in the other.
n_imagelist::n_imagelist(const n_imagelist& other)
    : name(other.name), size(other.size), imagename(other.imagename), d(std::make_unique<Private>(*other.d))
{
}

n_imagelist& n_imagelist::operator=(const n_imagelist& other)
{
    if (this != &other) {
        name = other.name;
        size = other.size;
        imagename = other.imagename;
        *d = *other.d;
    }
    return *this;
}

// A moved-from list keeps a private part of its own, so that it stays usable like any other.
n_imagelist::n_imagelist(n_imagelist&& other) noexcept
    : name(std::move(other.name)), size(other.size), imagename(std::move(other.imagename)),
      d(std::make_unique<Private>(std::move(*other.d)))
{
}

n_imagelist& n_imagelist::operator=(n_imagelist&& other) noexcept
{
    name = std::move(other.name);
    size = other.size;
    imagename = std::move(other.imagename);
    *d = std::move(*other.d);
    return *this;
}

n_imagelist* n_imagelist::of_getlist(const QString& as_name)
{
    auto& r = registry();
    const auto it = r.find(as_name);
    return it == r.end() ? nullptr : it->second.get();
}

// For a name already registered `asize` is ignored and the existing list keeps its size.
n_imagelist* n_imagelist::of_addlist(const QString& as_name, QSize asize)
{
    auto& r = registry();
    // Indexing creates an empty slot for a new name, which tells it from an existing list.
    auto& slot = r[as_name];
    if (!slot)
        slot = std::make_unique<n_imagelist>(as_name, asize);
    return slot.get();
}

int n_imagelist::of_addimage(const QString& as_imagename, const QIcon& icon)
{
    // A name is held once. Adding it again with an icon swaps the picture but keeps the number;
    // adding it again without one changes nothing.
    if (const int existing = of_getindex(as_imagename); existing > 0) {
        if (!icon.isNull())
            d->m_icons[static_cast<size_t>(existing - 1)] = icon;
        return existing;
    }
    // Must be matched by a push to `m_icons`: of_count() measures this vector, and of_geticon()
    // uses the same position in the other one.
    imagename.push_back(as_imagename);
    // Resolved lazily: style icons need a QApplication, lists may be built before one exists.
    d->m_icons.push_back(icon);
    return of_count();
}

int n_imagelist::of_getindex(const QString& as_imagename) const
{
    // An empty name never matches, even if the list holds one.
    if (as_imagename.isEmpty())
        return 0;
    for (size_t i = 0; i < imagename.size(); ++i) {
        if (imagename[i] == as_imagename)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

int n_imagelist::of_resolve(const QString& as_value) const
{
    const QString v = as_value.trimmed();
    if (v.isEmpty())
        return 0;
    // Text that reads as a number is only ever taken as a number. In a list of 20, "3" gives 3 and
    // "25" gives 0 without a search by name, while " HOME " is trimmed and gives 4.
    bool isnumber = false;
    const int n = v.toInt(&isnumber);
    if (isnumber)
        return (n >= 1 && n <= of_count()) ? n : 0;
    return of_getindex(v);
}

QIcon n_imagelist::of_geticon(int ai_index) const
{
    if (ai_index < 1 || ai_index > of_count())
        return {};
    // A reference, so that the icon found below is stored in the list even though the method is
    // const. A name that resolves to nothing stays null and is looked up again next time.
    QIcon& icon = d->m_icons[static_cast<size_t>(ai_index - 1)];
    if (icon.isNull())
        icon = of_resolveicon(imagename[static_cast<size_t>(ai_index - 1)]);
    return icon;
}

QIcon n_imagelist::of_geticon(const QString& as_imagename) const
{
    return of_geticon(of_getindex(as_imagename));
}

namespace {

// The real icon of a known image: the theme's, else the drawn or the style's fallback.
QIcon resolveknown(const knownimage& k)
{
    // A drawn shape takes precedence over the style's icon. The style is asked only when an
    // application object exists; otherwise the fallback stays null and only the theme can supply a
    // picture.
    QIcon fallback;
    if (k.drawn >= 0)
        fallback = QIcon(new drawniconengine(static_cast<drawniconengine::shape>(k.drawn)));
    else if (qApp)
        fallback = QApplication::style()->standardIcon(k.fallback);
    return QIcon::fromTheme(QString::fromLatin1(k.theme), fallback);
}

} // namespace

QIcon n_imagelist::of_resolveicon(const QString& as_imagename)
{
    // Keyed by name alone, so lists of different sizes share the same icon.
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(as_imagename); it != cache.constEnd())
        return *it;
    QIcon icon;
    const auto known = std::find_if(std::begin(knownimages), std::end(knownimages),
                                    [&](const knownimage& k) { return as_imagename == QLatin1String(k.name); });
    if (known != std::end(knownimages)) {
        // A known image always has a picture (its fallback), so it can wait until drawn: a
        // style's standard icon costs milliseconds to build.
        const knownimage* k = &*known;
        // The pointer captured here refers to an entry of the static table, so it stays valid
        // however late the icon is drawn.
        icon = QIcon(new lazyiconengine(as_imagename, [k] { return resolveknown(*k); }));
    } else if (!as_imagename.isEmpty()) {
        // A name outside the table is tried as a theme icon name in lower case, and there is no
        // fallback: the icon may be null.
        icon = QIcon::fromTheme(as_imagename.toLower());
    }
    // Without an application the result is not remembered here, so an early lookup does not fix
    // the answer for later ones.
    if (qApp)
        cache.insert(as_imagename, icon);
    return icon;
}

} // namespace zemexp

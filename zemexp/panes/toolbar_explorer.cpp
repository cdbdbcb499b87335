/*
 * Builds two variants of one button table from shared column and row builders, and registers both
 * with the data object registry during static initialisation. The toolbar pane names the first
 * variant as its data object and picks rows out by id, so ids matter there more than row
 * positions.
 */
#include "toolbar_explorer.h"

#include <zemexp/data/dataobjectregistry.h>

#include <QCoreApplication>

namespace zemexp {

namespace {

// The order here is a contract with buttonrows, whose rows give eleven values by position; a
// column added or moved here needs the same change in each row.
std::vector<columndef> buttoncolumns()
{
    const auto text = [](const char* n) { return columndef{QString::fromLatin1(n), columntype::string, 0, {}, {}}; };
    const auto number = [](const char* n) { return columndef{QString::fromLatin1(n), columntype::number, 0, {}, {}}; };
    return {text("id"),        text("text"),         text("tooltip"),    text("image"),
            number("divider"), number("disabled"),   number("dropdown"), number("dropwhole"),
            text("tagdata"),   number("sort_order"), text("dwobject")};
}

QVariant s(const char* v)
{
    return QString::fromLatin1(v);
}
// Captions and tooltips stay in the table as they are; the toolbar shows them translated.
QVariant n(double v)
{
    return v;
}
const QVariant null;

// Ids and sort_order keep their numbers when the folder rows are left out: false gives 1, 2, 3, 4,
// 7, with no renumbering.
std::vector<std::vector<QVariant>> buttonrows(bool withfolders)
{
    std::vector<std::vector<QVariant>> rows;
    rows.push_back({toolbar_explorer::back_button, s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Back")),
                    s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Back")), s("ARROW_LEFT"), n(0), n(1), n(1), n(0),
                    null, n(1), null});
    rows.push_back({toolbar_explorer::forward_button, null, s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Forward")),
                    s("ARROW_RIGHT"), n(0), n(1), n(1), n(0), null, n(2), null});
    rows.push_back({toolbar_explorer::up_button, null, s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Up")),
                    s("ARROW_GREEN_UP"), n(0), n(0), n(0), n(0), null, n(3), null});
    // A divider is marked by divider = 1 and carries no caption, tooltip or image.
    rows.push_back({s("4"), null, null, null, n(1), null, null, null, null, n(4), null});
    if (withfolders) {
        rows.push_back({toolbar_explorer::folder_button, s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Folders")),
                        s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Show/Hide Folder Pane")), s("FOLDERS"), n(0),
                        n(0), n(0), n(0), null, n(5), null});
        rows.push_back({s("6"), null, null, null, n(1), n(0), n(0), n(0), null, n(6), null});
    }
    rows.push_back({toolbar_explorer::close_button, null, s(QT_TRANSLATE_NOOP("zemexp::toolbar_explorer", "Close Module")),
                    s("WINDOW_REMOVE"), n(0), n(1), n(1), n(0), null, n(7), null});
    return rows;
}

} // namespace

tabledefinition toolbar_explorer::of_definition()
{
    return {QStringLiteral("toolbar_explorer"), buttoncolumns(), buttonrows(true)};
}

tabledefinition toolbar_explorer::of_definition2()
{
    return {QStringLiteral("toolbar_explorer2"), buttoncolumns(), buttonrows(false)};
}

namespace {
// Defined after `null` and the button ids, because the definitions read them while this
// initialiser runs. The && registers the second table only if the first registration returned
// true.
[[maybe_unused]] const bool registered = dataobjectregistry::of_register(toolbar_explorer::of_definition()) &&
                                         dataobjectregistry::of_register(toolbar_explorer::of_definition2());
}

} // namespace zemexp

/*
 * Translates the label columns of a module table in place, row by row. The literals below exist
 * for the translation tools only; at run time the text found in the table is itself the lookup
 * key.
 */
#include "moduletexts.h"

#include <zemexp/data/n_svc_ds.h>

#include <QCoreApplication>

namespace {

// Has to equal the context spelled out in each QT_TRANSLATE_NOOP below, or the lookups would find
// nothing.
constexpr const char* context = "moduletable";

// The texts of demo/modules.json and demo/modules.db, for the translators: the table is data, so
// no tool finds them there.
[[maybe_unused]] constexpr const char* shipped[] = {
    QT_TRANSLATE_NOOP("moduletable", "Home"),
    QT_TRANSLATE_NOOP("moduletable", "Sales"),
    QT_TRANSLATE_NOOP("moduletable", "Folders"),
    QT_TRANSLATE_NOOP("moduletable", "Orders"),
    QT_TRANSLATE_NOOP("moduletable", "New customer"),
    QT_TRANSLATE_NOOP("moduletable", "Quarterly report"),
    QT_TRANSLATE_NOOP("moduletable", "Q4 report"),
    QT_TRANSLATE_NOOP("moduletable", "Administration"),
    QT_TRANSLATE_NOOP("moduletable", "System status"),
    QT_TRANSLATE_NOOP("moduletable", "Settings"),
    QT_TRANSLATE_NOOP("moduletable", "Inventory"),
    QT_TRANSLATE_NOOP("moduletable", "Preferences"),
};

} // namespace

void of_translatemoduletable(zemexp::n_svc_ds& table)
{
    // Rows count from 1 up to and including rowcount().
    for (int r = 1; r <= table.rowcount(); ++r) {
        for (const char* column : {"displaytext", "tabtext"}) {
            const QString name = QString::fromLatin1(column);
            const QString text = table.getitemstring(r, name);
            if (text.isEmpty())
                continue;
            const QString translated = QCoreApplication::translate(context, text.toUtf8().constData());
            // translate() hands back its source text when it knows no translation, so such cells
            // are not written at all.
            if (translated != text)
                table.setitem(r, name, translated);
        }
    }
}

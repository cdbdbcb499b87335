#pragma once

#include <zemexp/zemexp_export.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace zemexp {

/// The saved state of one explorer window, keyed by node id throughout so that it survives a
/// changed module table. Its value form is a map that names its format and version; its byte form
/// is that map as compact JSON.
class ZEMEXP_EXPORT explorerstate {
public:
    /// The format version this library writes; a state of a higher version is not applied.
    static constexpr int version = 1;
    /// The value of the "format" key that marks a map as an explorer state.
    static inline const QString format = QStringLiteral("zemexp-explorer-state");
    /// More entries than this in one list mark the state as damaged: no window has that many.
    static constexpr int maxentries = 100000;
    /// The longest class name and tab text a state holds, in characters; a longer tab text is cut.
    static constexpr int maxtext = 256;
    /// How deep a module's own state may nest (a map or list in a map counts one level each) and
    /// how large it may be as JSON. A module state beyond either is not saved: what a state holds,
    /// this library can always read back.
    static constexpr int maxstatedepth = 100;
    static constexpr int maxstatebytes = 1024 * 1024;

    /// One open or closed module.
    struct module {
        double node = 0; ///< node ids are kept exactly, fractional ones included
        QString classname;
        QString tabtext;
        QVariantMap state;        ///< what the module's `ke_savestate` gave
        bool placeholder = false; ///< the class was missing when saved: the placeholder was shown
        friend bool operator==(const module&, const module&) = default;
    };

    /// A module's point on an entry of the history (`u_explorer::of_addhistorypoint`).
    struct point {
        enum class where { current, back, forward };
        where list = where::current;
        int at = 0;       ///< the entry's place in `back` or `forward`, 0-based; 0 for the current entry
        QString menutext; ///< "Orders › Order 42"
        QVariantMap state;
        friend bool operator==(const point&, const point&) = default;
    };

    std::vector<module> modules; ///< the open modules in tab order
    double front = 0;              ///< node of the module in front; 0 for none
    double selected = 0;           ///< node of the selected tree item; 0 for none
    std::vector<double> back;      ///< the Back list, nearest first
    std::vector<double> forward;   ///< the Forward list, nearest first
    std::vector<double> expanded;  ///< nodes expanded although the table has them collapsed
    std::vector<double> collapsed; ///< nodes collapsed although the table has them expanded
    QList<int> splitter;         ///< the splitter's sizes; empty when unknown
    bool treeshown = true;
    std::vector<module> closed; ///< recently closed modules, most recent first
    std::vector<point> points;  ///< the modules' points on entries of the history, at most one an entry

    friend bool operator==(const explorerstate&, const explorerstate&) = default;

    /// The state as a self-describing map ("format", "version" and the fields).
    [[nodiscard]] QVariantMap of_tovariant() const;
    /// The state as compact JSON (UTF-8).
    [[nodiscard]] QByteArray of_encode() const;

    /// Reads a map written by `of_tovariant` (or its JSON read back). nullopt when it is not an
    /// explorer state, is of a newer version or is damaged (a list longer than `maxentries`);
    /// `problem` then says why. A field of the wrong type, or an entry in a list that is not valid
    /// (a module state beyond `maxstatedepth` or `maxstatebytes` included), is left out, and
    /// `problem` names what was left out; tab texts are cut to `maxtext`.
    static std::optional<explorerstate> of_fromvariant(const QVariantMap& value, QString* problem = nullptr);
    /// Parses JSON bytes into the map form. nullopt (with `problem`) when they are not a JSON object.
    static std::optional<QVariantMap> of_parse(const QByteArray& bytes, QString* problem = nullptr);
    /// `of_parse`, then `of_fromvariant`.
    static std::optional<explorerstate> of_decode(const QByteArray& bytes, QString* problem = nullptr);

    /// Empty when a module's own state can be saved and read back; else why not ("it nests deeper
    /// than 100 levels"). Walks the state without recursion, so any depth is safe to hand it.
    [[nodiscard]] static QString of_checkmodulestate(const QVariantMap& state);
    /// Empty when no list is longer than `maxentries`; else which one is (the state is damaged).
    [[nodiscard]] QString of_checklists() const;
    /// The largest byte form `of_parse` reads.
    static constexpr qsizetype maxbytes = qsizetype{64} * 1024 * 1024;
};

} // namespace zemexp

#include "explorerstate.h"

#include <zemexp/modules/u_explorer.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zemexp {

namespace {

// Node ids are doubles: whole numbers up to 2^53 and fractions are kept exactly.
constexpr double maxnode = 9007199254740992.0;

const QString k_format = QStringLiteral("format");
const QString k_version = QStringLiteral("version");
const QString k_modules = QStringLiteral("modules");
const QString k_front = QStringLiteral("front");
const QString k_selected = QStringLiteral("selected");
const QString k_back = QStringLiteral("back");
const QString k_forward = QStringLiteral("forward");
const QString k_expanded = QStringLiteral("expanded");
const QString k_collapsed = QStringLiteral("collapsed");
const QString k_splitter = QStringLiteral("splitter");
const QString k_treeshown = QStringLiteral("treeshown");
const QString k_closed = QStringLiteral("closed");
const QString k_node = QStringLiteral("node");
const QString k_class = QStringLiteral("class");
const QString k_tabtext = QStringLiteral("tabtext");
const QString k_state = QStringLiteral("state");
const QString k_placeholder = QStringLiteral("placeholder");
const QString k_points = QStringLiteral("points");
const QString k_list = QStringLiteral("list");
const QString k_at = QStringLiteral("at");
const QString k_text = QStringLiteral("text");
const QString k_current = QStringLiteral("current");

bool isnumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// A whole number that fits an int; booleans and numeric texts are not numbers here.
std::optional<int> wholenumber(const QVariant& v)
{
    if (!isnumber(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok ||
            (v.typeId() == QMetaType::ULongLong &&
             v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int>::max())) ||
            n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(n);
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

// A node id: any finite number a double holds exactly as an id (up to 2^53 either way).
std::optional<double> nodenumber(const QVariant& v)
{
    if (!isnumber(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::ULongLong) {
        const qulonglong n = v.toULongLong();
        if (n > static_cast<qulonglong>(maxnode))
            return std::nullopt;
        return static_cast<double>(n);
    }
    if (v.typeId() == QMetaType::LongLong) {
        const qlonglong n = v.toLongLong();
        if (n > static_cast<qlonglong>(maxnode) || n < -static_cast<qlonglong>(maxnode))
            return std::nullopt;
        return static_cast<double>(n);
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::abs(d) > maxnode)
        return std::nullopt;
    return d;
}

// A node id as JSON keeps it: whole ids as integers, so a saved file reads "3", not "3.0".
QVariant nodevariant(double node)
{
    if (std::trunc(node) == node && std::abs(node) <= maxnode)
        return QVariant::fromValue(static_cast<qlonglong>(node));
    return node;
}

// Collects what was left out, one phrase per field.
class problems {
public:
    void add(const QString& what)
    {
        if (!m_list.contains(what))
            m_list.append(what);
    }
    void leftout(const QString& field, int count)
    {
        if (count > 0)
            add(count == 1 ? QStringLiteral("an entry of \"%1\" left out").arg(field)
                           : QStringLiteral("%1 entries of \"%2\" left out").arg(count).arg(field));
    }
    void wrongtype(const QString& field) { add(QStringLiteral("\"%1\" is not valid").arg(field)); }
    [[nodiscard]] QString text() const { return m_list.join(QStringLiteral("; ")); }

private:
    QStringList m_list;
};

// A list field, or nullopt (noted) when present but not a list or too long.
std::optional<QVariantList> listfield(const QVariantMap& map, const QString& key, problems& p)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    if (it->typeId() != QMetaType::QVariantList) {
        p.wrongtype(key);
        return std::nullopt;
    }
    return it->toList();
}

// The entries of a list field that `from` accepts, in order; how many it refused is noted.
template <class T, class F>
std::vector<T> entries(const QVariantMap& map, const QString& key, problems& p, F&& from)
{
    std::vector<T> out;
    const std::optional<QVariantList> list = listfield(map, key, p);
    if (!list)
        return out;
    int bad = 0;
    out.reserve(static_cast<size_t>(list->size()));
    for (const QVariant& v : *list) {
        if (std::optional<T> e = from(v, out))
            out.push_back(std::move(*e));
        else
            ++bad;
    }
    p.leftout(key, bad);
    return out;
}

std::vector<double> nodelist(const QVariantMap& map, const QString& key, problems& p)
{
    return entries<double>(map, key, p, [](const QVariant& v, const std::vector<double>&) { return nodenumber(v); });
}

double nodefield(const QVariantMap& map, const QString& key, problems& p)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return 0;
    if (const std::optional<double> n = nodenumber(*it))
        return *n;
    p.wrongtype(key);
    return 0;
}

// The first list of the map's lists that is longer than a window ever has; empty when none.
QString overlonglist(const QVariantMap& map)
{
    for (const QString& key : {k_modules, k_closed, k_back, k_forward, k_expanded, k_collapsed, k_splitter}) {
        const auto it = map.constFind(key);
        if (it != map.constEnd() && it->typeId() == QMetaType::QVariantList &&
            it->toList().size() > explorerstate::maxentries)
            return key;
    }
    return {};
}

std::optional<explorerstate::module> modulefrom(const QVariant& v)
{
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    const std::optional<double> node = nodenumber(m.value(k_node));
    const QVariant cls = m.value(k_class);
    const QVariant tab = m.value(k_tabtext, QString());
    const QVariant state = m.value(k_state, QVariantMap());
    const QVariant placeholder = m.value(k_placeholder, false);
    if (!node || cls.typeId() != QMetaType::QString || cls.toString().size() > explorerstate::maxtext ||
        tab.typeId() != QMetaType::QString || state.typeId() != QMetaType::QVariantMap ||
        placeholder.typeId() != QMetaType::Bool || !explorerstate::of_checkmodulestate(state.toMap()).isEmpty())
        return std::nullopt;
    // A tab text longer than any tab shows is cut, not a reason to lose the module.
    return explorerstate::module{*node, cls.toString(), tab.toString().left(explorerstate::maxtext), state.toMap(),
                                 placeholder.toBool()};
}

std::vector<explorerstate::module> modulelist(const QVariantMap& map, const QString& key, problems& p)
{
    return entries<explorerstate::module>(map, key, p, [](const QVariant& v, const std::vector<explorerstate::module>&) {
        return modulefrom(v);
    });
}

QString listname(explorerstate::point::where w)
{
    switch (w) {
    case explorerstate::point::where::back: return k_back;
    case explorerstate::point::where::forward: return k_forward;
    case explorerstate::point::where::current: break;
    }
    return k_current;
}

// A point on an entry the lists hold, with a state a module could have added (within the limit).
std::optional<explorerstate::point> pointfrom(const QVariant& v, const explorerstate& s)
{
    using where = explorerstate::point::where;
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    const QVariant list = m.value(k_list);
    const std::optional<int> at = wholenumber(m.value(k_at, 0));
    const QVariant text = m.value(k_text);
    const QVariant state = m.value(k_state, QVariantMap());
    if (list.typeId() != QMetaType::QString || !at || text.typeId() != QMetaType::QString ||
        state.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    explorerstate::point pt;
    const QString name = list.toString();
    if (name == k_back)
        pt.list = where::back;
    else if (name == k_forward)
        pt.list = where::forward;
    else if (name != k_current)
        return std::nullopt;
    const size_t size = pt.list == where::back ? s.back.size() : pt.list == where::forward ? s.forward.size() : 1;
    if (*at < 0 || static_cast<size_t>(*at) >= size)
        return std::nullopt;
    pt.at = *at;
    pt.menutext = text.toString().left(qsizetype{2} * explorerstate::maxtext);
    pt.state = state.toMap();
    if (QJsonDocument(QJsonObject::fromVariantMap(pt.state)).toJson(QJsonDocument::Compact).size() >
        u_explorer::historypointlimit)
        return std::nullopt;
    return pt;
}

// Read after the lists it refers to; a second point on one entry is left out.
std::vector<explorerstate::point> pointlist(const QVariantMap& map, const explorerstate& s, problems& p)
{
    return entries<explorerstate::point>(
        map, k_points, p,
        [&s](const QVariant& v, const std::vector<explorerstate::point>& kept) -> std::optional<explorerstate::point> {
            std::optional<explorerstate::point> pt = pointfrom(v, s);
            if (pt && std::any_of(kept.begin(), kept.end(),
                                  [&](const explorerstate::point& o) { return o.list == pt->list && o.at == pt->at; }))
                return std::nullopt;
            return pt;
        });
}

QVariantList tovariant(const std::vector<explorerstate::point>& list)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const explorerstate::point& pt : list) {
        QVariantMap entry{{k_list, listname(pt.list)}, {k_at, pt.at}, {k_text, pt.menutext}};
        if (!pt.state.isEmpty())
            entry.insert(k_state, pt.state);
        out.append(entry);
    }
    return out;
}

QVariantList tovariant(const std::vector<double>& list)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const double n : list)
        out.append(nodevariant(n));
    return out;
}

QVariantList tovariant(const std::vector<explorerstate::module>& list)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const explorerstate::module& m : list) {
        QVariantMap entry{{k_node, nodevariant(m.node)}, {k_class, m.classname}, {k_tabtext, m.tabtext}};
        if (!m.state.isEmpty())
            entry.insert(k_state, m.state);
        if (m.placeholder)
            entry.insert(k_placeholder, true);
        out.append(entry);
    }
    return out;
}

} // namespace

QVariantMap explorerstate::of_tovariant() const
{
    QVariantMap map{{k_format, format},
                    {k_version, version},
                    {k_modules, tovariant(modules)},
                    {k_front, nodevariant(front)},
                    {k_selected, nodevariant(selected)},
                    {k_back, tovariant(back)},
                    {k_forward, tovariant(forward)},
                    {k_expanded, tovariant(expanded)},
                    {k_collapsed, tovariant(collapsed)},
                    {k_treeshown, treeshown},
                    {k_closed, tovariant(closed)}};
    if (!points.empty())
        map.insert(k_points, tovariant(points));
    if (!splitter.isEmpty()) {
        QVariantList sizes;
        for (const int s : splitter)
            sizes.append(s);
        map.insert(k_splitter, sizes);
    }
    return map;
}

QByteArray explorerstate::of_encode() const
{
    return QJsonDocument(QJsonObject::fromVariantMap(of_tovariant())).toJson(QJsonDocument::Compact);
}

std::optional<explorerstate> explorerstate::of_fromvariant(const QVariantMap& value, QString* problem)
{
    const auto fail = [problem](const QString& why) -> std::optional<explorerstate> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (value.value(k_format).typeId() != QMetaType::QString || value.value(k_format).toString() != format)
        return fail(QStringLiteral("it is not an explorer state"));
    const std::optional<int> v = wholenumber(value.value(k_version));
    if (!v || *v < 1)
        return fail(QStringLiteral("it has no valid format version"));
    if (*v > version)
        return fail(
            QStringLiteral("it was written by a newer version (format %1; this one reads %2)").arg(*v).arg(version));

    // A list longer than any window holds is damage, not a field to leave out: nothing is applied.
    if (const QString list = overlonglist(value); !list.isEmpty())
        return fail(QStringLiteral("it is damaged (\"%1\" has more than %2 entries)").arg(list).arg(maxentries));

    problems p;
    explorerstate s;
    s.modules = modulelist(value, k_modules, p);
    s.closed = modulelist(value, k_closed, p);
    s.front = nodefield(value, k_front, p);
    s.selected = nodefield(value, k_selected, p);
    s.back = nodelist(value, k_back, p);
    s.forward = nodelist(value, k_forward, p);
    s.expanded = nodelist(value, k_expanded, p);
    s.collapsed = nodelist(value, k_collapsed, p);
    s.points = pointlist(value, s, p);
    if (value.contains(k_splitter)) {
        // Sizes are all or nothing: half a list would squeeze the other pane.
        const QVariantList given = value.value(k_splitter).toList();
        QList<int> sizes;
        for (const QVariant& v : given) {
            if (const std::optional<int> n = wholenumber(v); n && *n >= 0 && *n <= 1000000)
                sizes.append(*n);
        }
        if (value.value(k_splitter).typeId() == QMetaType::QVariantList && sizes.size() == given.size() &&
            sizes.size() <= 16)
            s.splitter = sizes;
        else
            p.wrongtype(k_splitter);
    }
    if (value.contains(k_treeshown)) {
        if (value.value(k_treeshown).typeId() == QMetaType::Bool)
            s.treeshown = value.value(k_treeshown).toBool();
        else
            p.wrongtype(k_treeshown);
    }
    if (problem)
        *problem = p.text();
    return s;
}

std::optional<QVariantMap> explorerstate::of_parse(const QByteArray& bytes, QString* problem)
{
    if (bytes.size() > maxbytes) {
        if (problem)
            *problem = QStringLiteral("it is larger than %1 bytes").arg(maxbytes);
        return std::nullopt;
    }
    // Saved by an editor in UTF-16 (a byte-order mark, or the zero bytes of ASCII in it), the
    // file reads to the parser as garbage at byte 0; say what to do instead.
    const auto zeroat = [&bytes](int i) { return bytes.at(i) == '\0'; };
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff") ||
                       (bytes.size() >= 4 && ((zeroat(0) && !zeroat(1) && zeroat(2) && !zeroat(3)) ||
                                              (!zeroat(0) && zeroat(1) && !zeroat(2) && zeroat(3))));
    if (utf16) {
        if (problem)
            *problem = QStringLiteral("it is UTF-16 text; a session file must be UTF-8");
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        if (problem)
            *problem = error.error != QJsonParseError::NoError
                           ? QStringLiteral("it is not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset)
                           : QStringLiteral("it is not a JSON object");
        return std::nullopt;
    }
    return doc.object().toVariantMap();
}

QString explorerstate::of_checkmodulestate(const QVariantMap& state)
{
    // Depth first with a stack of its own: a state a thousand levels deep must not take the
    // stack with it, and the size is known as soon as it passes the limit.
    struct level {
        QVariantList values;
        qsizetype next = 0;
    };
    std::vector<level> stack;
    stack.push_back({QVariantList{QVariant(state)}, 0});
    qsizetype bytes = 0;
    while (!stack.empty()) {
        level& top = stack.back();
        if (top.next == top.values.size()) {
            stack.pop_back();
            continue;
        }
        const QVariant v = top.values.at(top.next++);
        switch (v.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            QVariantList values;
            values.reserve(map.size());
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                bytes += it.key().size() + 4;
                values.append(it.value());
            }
            if (static_cast<int>(stack.size()) > maxstatedepth)
                return QStringLiteral("it nests deeper than %1 levels").arg(maxstatedepth);
            stack.push_back({std::move(values), 0});
            break;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            if (static_cast<int>(stack.size()) > maxstatedepth)
                return QStringLiteral("it nests deeper than %1 levels").arg(maxstatedepth);
            stack.push_back({v.toList(), 0});
            break;
        case QMetaType::QString: bytes += v.toString().size() + 2; break;
        case QMetaType::QByteArray: bytes += v.toByteArray().size() + 2; break;
        default: bytes += 8; break;
        }
        // Each character takes a byte at least: past the limit here, past it as JSON.
        if (bytes > maxstatebytes)
            return QStringLiteral("it is larger than %1 bytes").arg(maxstatebytes);
    }
    // Shallow enough to encode safely: the exact size is that of the JSON it becomes.
    const qsizetype encoded = QJsonDocument(QJsonObject::fromVariantMap(state)).toJson(QJsonDocument::Compact).size();
    if (encoded > maxstatebytes)
        return QStringLiteral("it is larger than %1 bytes").arg(maxstatebytes);
    return {};
}

QString explorerstate::of_checklists() const
{
    const std::pair<const QString&, size_t> lists[] = {{k_modules, modules.size()},
                                                       {k_closed, closed.size()},
                                                       {k_back, back.size()},
                                                       {k_forward, forward.size()},
                                                       {k_expanded, expanded.size()},
                                                       {k_collapsed, collapsed.size()},
                                                       {k_splitter, static_cast<size_t>(splitter.size())}};
    for (const auto& [key, size] : lists) {
        if (size > static_cast<size_t>(maxentries))
            return QStringLiteral("it is damaged (\"%1\" has more than %2 entries)").arg(key).arg(maxentries);
    }
    return {};
}

std::optional<explorerstate> explorerstate::of_decode(const QByteArray& bytes, QString* problem)
{
    const std::optional<QVariantMap> map = of_parse(bytes, problem);
    if (!map)
        return std::nullopt;
    return of_fromvariant(*map, problem);
}

} // namespace zemexp

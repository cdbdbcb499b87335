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

// The longest class name the module table holds.
constexpr qsizetype maxtext = 256;
// Far more than any saved window needs; a larger input is not read at all.
constexpr qsizetype maxbytes = qsizetype{64} * 1024 * 1024;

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
    if (it->typeId() != QMetaType::QVariantList || it->toList().size() > explorerstate::maxentries) {
        p.wrongtype(key);
        return std::nullopt;
    }
    return it->toList();
}

std::vector<int> nodelist(const QVariantMap& map, const QString& key, problems& p)
{
    std::vector<int> out;
    const std::optional<QVariantList> list = listfield(map, key, p);
    if (!list)
        return out;
    int bad = 0;
    out.reserve(static_cast<size_t>(list->size()));
    for (const QVariant& v : *list) {
        if (const std::optional<int> n = wholenumber(v))
            out.push_back(*n);
        else
            ++bad;
    }
    p.leftout(key, bad);
    return out;
}

int nodefield(const QVariantMap& map, const QString& key, problems& p)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return 0;
    if (const std::optional<int> n = wholenumber(*it))
        return *n;
    p.wrongtype(key);
    return 0;
}

std::optional<explorerstate::module> modulefrom(const QVariant& v)
{
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    const std::optional<int> node = wholenumber(m.value(k_node));
    const QVariant cls = m.value(k_class);
    const QVariant tab = m.value(k_tabtext, QString());
    const QVariant state = m.value(k_state, QVariantMap());
    const QVariant placeholder = m.value(k_placeholder, false);
    if (!node || cls.typeId() != QMetaType::QString || cls.toString().size() > maxtext ||
        tab.typeId() != QMetaType::QString || state.typeId() != QMetaType::QVariantMap ||
        placeholder.typeId() != QMetaType::Bool)
        return std::nullopt;
    return explorerstate::module{*node, cls.toString(), tab.toString(), state.toMap(), placeholder.toBool()};
}

std::vector<explorerstate::module> modulelist(const QVariantMap& map, const QString& key, problems& p)
{
    std::vector<explorerstate::module> out;
    const std::optional<QVariantList> list = listfield(map, key, p);
    if (!list)
        return out;
    int bad = 0;
    for (const QVariant& v : *list) {
        if (std::optional<explorerstate::module> m = modulefrom(v))
            out.push_back(std::move(*m));
        else
            ++bad;
    }
    p.leftout(key, bad);
    return out;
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
    pt.menutext = text.toString().left(2 * maxtext);
    pt.state = state.toMap();
    if (QJsonDocument(QJsonObject::fromVariantMap(pt.state)).toJson(QJsonDocument::Compact).size() >
        u_explorer::historypointlimit)
        return std::nullopt;
    return pt;
}

// Read after the lists it refers to; a second point on one entry is left out.
std::vector<explorerstate::point> pointlist(const QVariantMap& map, const explorerstate& s, problems& p)
{
    std::vector<explorerstate::point> out;
    const std::optional<QVariantList> list = listfield(map, k_points, p);
    if (!list)
        return out;
    int bad = 0;
    for (const QVariant& v : *list) {
        std::optional<explorerstate::point> pt = pointfrom(v, s);
        if (pt && std::none_of(out.begin(), out.end(),
                               [&](const explorerstate::point& o) { return o.list == pt->list && o.at == pt->at; }))
            out.push_back(std::move(*pt));
        else
            ++bad;
    }
    p.leftout(k_points, bad);
    return out;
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

QVariantList tovariant(const std::vector<int>& list)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const int n : list)
        out.append(n);
    return out;
}

QVariantList tovariant(const std::vector<explorerstate::module>& list)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const explorerstate::module& m : list) {
        QVariantMap entry{{k_node, m.node}, {k_class, m.classname}, {k_tabtext, m.tabtext}};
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
                    {k_front, front},
                    {k_selected, selected},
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
        const std::vector<int> sizes = nodelist(value, k_splitter, p);
        const bool sane = sizes.size() == static_cast<size_t>(value.value(k_splitter).toList().size()) &&
                          sizes.size() <= 16 &&
                          std::all_of(sizes.begin(), sizes.end(), [](int n) { return n >= 0 && n <= 1000000; });
        if (sane)
            s.splitter = QList<int>(sizes.begin(), sizes.end());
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

std::optional<explorerstate> explorerstate::of_decode(const QByteArray& bytes, QString* problem)
{
    const std::optional<QVariantMap> map = of_parse(bytes, problem);
    if (!map)
        return std::nullopt;
    return of_fromvariant(*map, problem);
}

} // namespace zemexp

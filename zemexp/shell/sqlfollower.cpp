#include "sqlfollower_p.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorerview.h>

#include <QSqlDatabase>

#include <utility>

namespace zemexp {

sqlfollower::sqlfollower(explorerview& view) : m_view(view)
{
    renewtable();
    m_watcher.of_setasyncreloader([this](sqlmodulewatcher::reloaddone done) { reload(std::move(done)); });
}

sqlfollower::~sqlfollower() = default;

void sqlfollower::renewtable()
{
    m_fresh = std::make_unique<n_svc_ds>();
    m_fresh->of_setdataobject(QStringLiteral("explorer_tree"));
    connect(m_fresh.get(), &n_svc_ds::sqlimported, this, &sqlfollower::imported);
}

int sqlfollower::of_follow(const QSqlDatabase& db, bool ab_table, const QString& as_text, const QVariantList& bindings,
                           const QString& as_channel, QString* error)
{
    if (!m_view.of_getexplorer()) {
        if (error)
            *error = explorerview::tr("No explorer controller to show %1").arg(as_text);
        return -1;
    }
    // Read apart from the table a reload may be filling: a source that cannot be read leaves the
    // one followed until now as it was.
    n_svc_ds first;
    first.of_setdataobject(QStringLiteral("explorer_tree"));
    const int read =
        ab_table ? first.of_importsql(db, as_text, error) : first.of_importsqlquery(db, as_text, bindings, error);
    if (read != 1)
        return -1;
    m_watcher.of_stop(); // a reload in flight ends unheard
    m_done = nullptr;
    renewtable();
    m_connection = db.connectionName();
    m_table = ab_table;
    m_text = as_text;
    m_bindings = bindings;
    m_view.of_setmodules(first);
    return m_watcher.of_listen(db, as_channel, error);
}

void sqlfollower::reload(sqlmodulewatcher::reloaddone done)
{
    m_done = std::move(done);
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (m_table)
        m_fresh->of_importsqlasync(db, m_text);
    else
        m_fresh->of_importsqlqueryasync(db, m_text, m_bindings);
}

void sqlfollower::imported(int ai_result, const QString& as_message)
{
    if (ai_result == 1) {
        if (n_explorer* explorer = m_view.of_getexplorer()) {
            explorer->of_setmodules(*m_fresh);
            explorer->of_refreshmodules(); // the user keeps their place
        }
    }
    // Last: the watcher may start the next reload from here.
    if (const sqlmodulewatcher::reloaddone done = std::exchange(m_done, nullptr))
        done(ai_result == 1 ? QString() : as_message);
}

} // namespace zemexp

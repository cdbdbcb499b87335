#include "explorerview.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>
#include <zemexp/shell/sqlfollower_p.h>

#include <QPointer>
#include <QVBoxLayout>

namespace zemexp {

struct explorerview::Private {
    std::unique_ptr<n_explorer> owned;
    QPointer<n_explorer> explorer;
    QPointer<u_tv_explorer> tree;
    QPointer<u_sheets_explorer> sheets;
    QPointer<u_dwtb_explorer> toolbar;
    QPointer<u_splitcontainer_explorer> splitter;
    QPointer<u_border_explorer> title;
    QPointer<u_statusbar_explorer> status;
    std::unique_ptr<sqlfollower> follower; // the server table followed, once asked to

    sqlfollower& followerof(explorerview& view)
    {
        if (!follower)
            follower = std::make_unique<sqlfollower>(view);
        return *follower;
    }
};

explorerview::explorerview(QWidget* parent) : explorerview(std::make_unique<n_explorer>(), parent) {}

explorerview::explorerview(std::unique_ptr<n_explorer> explorer, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    setAccessibleName(tr("Explorer"));
    layoutpanes();
    if (explorer) {
        n_explorer* e = explorer.get();
        d->owned = std::move(explorer);
        of_register(e);
    }
}

explorerview::~explorerview()
{
    d->follower.reset();
    d->owned.reset();
}

void explorerview::layoutpanes()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    d->toolbar = new u_dwtb_explorer(this);
    d->splitter = new u_splitcontainer_explorer(this);
    d->status = new u_statusbar_explorer(this);
    d->tree = new u_tv_explorer(d->splitter);
    auto* right = new QWidget(d->splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->setSpacing(0);
    d->title = new u_border_explorer(right);
    d->sheets = new u_sheets_explorer(right);
    rightlayout->addWidget(d->title);
    rightlayout->addWidget(d->sheets, 1);
    d->splitter->addWidget(d->tree);
    d->splitter->addWidget(right);
    // A wider window widens the modules, not the tree; the user may still drag the handle.
    d->splitter->setStretchFactor(0, 0);
    d->splitter->setStretchFactor(1, 1);
    d->splitter->setSizes({initialtreewidth, 3 * initialtreewidth});
    outer->addWidget(d->toolbar);
    outer->addWidget(d->splitter, 1);
    outer->addWidget(d->status);
}

void explorerview::of_register(n_explorer* explorer)
{
    if (d->owned && d->owned.get() != explorer)
        d->owned.reset();
    d->explorer = explorer;
    if (explorer)
        explorer->of_register(d->tree, d->sheets, d->toolbar, d->splitter, d->title, d->status);
}

n_explorer* explorerview::of_getexplorer() const
{
    return d->explorer;
}
u_tv_explorer* explorerview::treeview() const
{
    return d->tree;
}
u_sheets_explorer* explorerview::sheets() const
{
    return d->sheets;
}
u_dwtb_explorer* explorerview::toolbar() const
{
    return d->toolbar;
}
u_splitcontainer_explorer* explorerview::splitter() const
{
    return d->splitter;
}
u_border_explorer* explorerview::titlebar() const
{
    return d->title;
}
u_statusbar_explorer* explorerview::statusbar() const
{
    return d->status;
}

int explorerview::of_setmodules(const n_svc_ds& table)
{
    if (!d->explorer)
        return -1;
    d->explorer->of_setmodules(table);
    return d->explorer->of_populatemodules();
}

int explorerview::of_loadmodules(const QString& jsonfile, QString* error)
{
    n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    if (table.of_importjsonfile(jsonfile, error) != 1)
        return -1;
    if (!d->explorer) {
        if (error)
            *error = tr("No explorer controller to show %1").arg(jsonfile);
        return -1;
    }
    return of_setmodules(table);
}

int explorerview::of_followsql(const QSqlDatabase& db, const QString& as_table, const QString& as_channel,
                               QString* error)
{
    return d->followerof(*this).of_follow(db, true, as_table, {}, as_channel, error);
}

int explorerview::of_followsqlquery(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings,
                                    const QString& as_channel, QString* error)
{
    return d->followerof(*this).of_follow(db, false, as_query, bindings, as_channel, error);
}

sqlmodulewatcher* explorerview::of_getsqlwatcher() const
{
    return d->follower ? &d->follower->of_watcher() : nullptr;
}

} // namespace zemexp

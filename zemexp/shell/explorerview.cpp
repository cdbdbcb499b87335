/*
 * Lays out six panes on one widget, registers them with a controller, and ties a session file, a
 * followed server table and the closing of the surrounding window to it. Module tables reach the
 * tree through of_setmodules or through the SQL follower. While a session is kept, an event filter
 * on the window runs of_closeexplorer and holds back the close unless the answer is 1. A restore
 * waits until the tree has rows. Teardown goes session, follower, controller, then panes.
 */
#include "explorerview.h"

#include "explorersession.h"
#include "explorerwindow.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>
#include <zemexp/shell/sqlfollower_p.h>

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

namespace zemexp {

namespace {

// Watches the close event of the window a view is on, and the view's moves to another window.
class closewatch : public QObject {
public:
    // The view is both parent and filtered object: the filter lives as long as the view and sees
    // its ParentChange, after which m_moved picks the window to watch anew.
    closewatch(QWidget* view, std::function<bool()> closing, std::function<void()> moved)
        : QObject(view), m_closing(std::move(closing)), m_moved(std::move(moved))
    {
        view->installEventFilter(this);
    }
    void watch(QWidget* window)
    {
        if (m_window == window)
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window)
            m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange && watched == parent())
            m_moved();
        else if (event->type() == QEvent::Close && watched == m_window && !m_closing()) {
            // Returning true keeps the event from the window's own closeEvent, and ignoring it is
            // what makes QWidget::close report that the window stays open.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    std::function<bool()> m_closing; // false keeps the window open
    std::function<void()> m_moved;
};

} // namespace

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
    QPointer<explorersession> session;
    QPointer<closewatch> watch;        // the window whose close event runs the close sequence
    QMetaObject::Connection restoreon; // restores once the module table is shown
    bool closewaits = false;           // closed while a module was asking the user
};

explorerview::explorerview(QWidget* parent) : explorerview(std::make_unique<n_explorer>(), parent) {}

explorerview::explorerview(std::unique_ptr<n_explorer> explorer, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    setAccessibleName(tr("Explorer"));
    layoutpanes();
    if (explorer) {
        n_explorer* e = explorer.get();
        // Ownership moves into d before of_register runs: there the two pointers match, so the
        // controller is kept rather than reset as a replaced one.
        d->owned = std::move(explorer);
        of_register(e);
    }
}

explorerview::~explorerview()
{
    delete d->session.data(); // its last write lands before the controller goes
    d->follower.reset();
    // The panes are child widgets, which QWidget's destructor deletes after this body, so the
    // controller is gone before them.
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
    // Starts at 260 and 780 pixels; when the splitter has another width, QSplitter shares the
    // difference out.
    d->splitter->setSizes({initialtreewidth, 3 * initialtreewidth});
    outer->addWidget(d->toolbar);
    outer->addWidget(d->splitter, 1);
    outer->addWidget(d->status);
}

void explorerview::of_register(n_explorer* explorer)
{
    // Registering the owned controller again keeps it; any other pointer, nullptr included,
    // deletes it first, and d->explorer then takes the new value.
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

explorersession* explorerview::of_setsessionfile(const QString& path, bool ab_restore)
{
    // A restore still waiting from an earlier call is dropped, and the old session is deleted
    // before a new one is made, so the view never keeps two sessions at once.
    QObject::disconnect(d->restoreon);
    delete d->session.data();
    if (path.isEmpty() || !d->explorer)
        return nullptr;
    d->session = new explorersession(d->explorer, path, this);
    if (ab_restore)
        restorewhenshown();
    watchwindow();
    return d->session;
}

explorersession* explorerview::of_getsession() const
{
    return d->session;
}

void explorerview::restorewhenshown()
{
    // A session is restored on a populated window, whichever comes first: the table or the file.
    if (d->tree && d->tree->of_count() > 0) {
        d->session->of_restore();
        return;
    }
    d->restoreon = connect(d->explorer, &n_explorer::modulesrefreshed, this, [this] {
        if (!d->session || !d->tree || d->tree->of_count() == 0)
            return;
        // Disconnected before the restore, so a refresh raised during it cannot start a second
        // one.
        QObject::disconnect(d->restoreon);
        d->session->of_restore();
    });
}

void explorerview::watchwindow()
{
    if (!d->watch) {
        d->watch = new closewatch(
            this, [this] { return !d->session || of_closeexplorer() == 1; }, [this] { watchwindow(); });
    }
    // The ready-made window runs the sequence in its own close event; any other window is watched.
    QWidget* w = window();
    // nullptr takes the filter off. An explorerwindow calls of_closeexplorer from its closeEvent,
    // and a filter there as well would ask the modules twice.
    d->watch->watch(w == this || qobject_cast<explorerwindow*>(w) ? nullptr : w);
}

int explorerview::of_closeexplorer()
{
    n_explorer* e = d->explorer;
    if (!e)
        return 1;
    if (e->of_isbusy()) {
        // Asking every module to close while one of them is in the middle of an event would
        // question it twice at once: the close waits for that event and then runs, once.
        if (!std::exchange(d->closewaits, true)) {
            // Only the first close during a busy spell gets here: exchange returns false once and
            // true after that, so repeated clicks queue one callback.
            e->of_whenidle(this, [this] {
                // Reset before closing, because close() can come back into of_closeexplorer, which
                // must be able to queue again if the controller is busy once more.
                d->closewaits = false;
                window()->close();
            });
        }
        return 0;
    }
    // The session calls of_cleanup itself, between pausing and resuming its saves, so either way
    // the modules are asked once.
    return d->session ? d->session->of_closeexplorer() : e->of_cleanup();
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
    // Imported into a local table, so a failure returns before the controller or the tree is
    // touched. A bad file is therefore reported ahead of a missing controller.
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
    // The flag tells of_follow whether the text is a table name (true) or a query (false); a table
    // has no bindings.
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

#include "benchsupport.h"

#include <zemexp/framework/messagebox.h>
#include <zemexp/framework/moduleregistry.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <malloc.h>

#include <cstdio>

namespace zxbench {

std::vector<genrow> maketree(int n, int branching)
{
    std::vector<genrow> rows(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) {
        genrow& r = rows[static_cast<size_t>(k - 1)];
        r.node = k;
        r.parent = k <= branching ? 0 : (k - 1) / branching;
        r.label = QStringLiteral("Node %1").arg(k);
        r.classname = QStringLiteral("u_bench");
    }
    rng r(0x5EEDu + static_cast<unsigned>(n));
    shuffle(rows, r);
    return rows;
}

void filltable(zemexp::n_svc_ds& ds, const std::vector<genrow>& rows)
{
    ds.of_setdataobject(QStringLiteral("explorer_tree"));
    const int cparent = ds.columnindex(QStringLiteral("parentnode"));
    const int cnode = ds.columnindex(QStringLiteral("node"));
    const int clabel = ds.columnindex(QStringLiteral("displaytext"));
    const int cclass = ds.columnindex(QStringLiteral("classname"));
    const int csort = ds.columnindex(QStringLiteral("sortorder"));
    const int cexpanded = ds.columnindex(QStringLiteral("expanded"));
    for (const genrow& g : rows) {
        const int r = ds.insertrow();
        ds.setitem(r, cparent, double(g.parent));
        ds.setitem(r, cnode, double(g.node));
        ds.setitem(r, clabel, g.label);
        ds.setitem(r, cclass, g.classname);
        ds.setitem(r, csort, g.hassort ? QVariant(g.sortorder) : QVariant());
        ds.setitem(r, cexpanded, 1.0);
    }
}

namespace {
std::unique_ptr<treedata> currentdata;
} // namespace

treedata& datafor(int n)
{
    if (!currentdata || currentdata->n != n) {
        dropcaches();
        auto d = std::make_unique<treedata>();
        d->n = n;
        d->rows = maketree(n);
        filltable(d->table, d->rows);
        currentdata = std::move(d);
    }
    return *currentdata;
}

void dropcaches()
{
    dropmoduleshells();
    currentdata.reset();
    settle();
    malloc_trim(0);
}

void registerbenchmodule()
{
    zemexp::registerModule<benchmodule>(QStringLiteral("u_bench"));
}

// ---- windows -------------------------------------------------------------------------------

libshell::libshell()
    : window(std::make_unique<zemexp::explorerview>()), explorer(window->of_getexplorer()), tree(window->treeview()),
      sheets(window->sheets()), toolbar(window->toolbar()), splitter(window->splitter()), title(window->titlebar()),
      status(window->statusbar())
{
    // The cases keep more than the default 20 tabs open; at the limit every tree click is refused.
    sheets->setmaxtabs(64);
    window->resize(1000, 700);
    window->show();
    settle();
}

libshell::~libshell()
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

rawshell::rawshell(QTreeView* atree) : window(std::make_unique<QWidget>()), tree(atree)
{
    auto* outer = new QVBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toolbar = new QToolBar(window.get());
    for (const char* text : {"Back", "Forward", "Up", "Folders", "Close"})
        toolbar->addAction(QString::fromLatin1(text));
    splitter = new QSplitter(window.get());
    status = new QStatusBar(window.get());
    statuslabel = new QLabel(status);
    status->addWidget(statuslabel, 1);
    tree->setParent(splitter);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* right = new QWidget(splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->setSpacing(0);
    title = new QLabel(right);
    // Set up like the library's tab strip: scrolling, closable, borderless, a corner button.
    tabs = new QTabWidget(right);
    tabs->setDocumentMode(true);
    tabs->setTabsClosable(true);
    tabs->setUsesScrollButtons(true);
    tabs->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    auto* corner = new QToolButton(tabs);
    corner->setAutoRaise(true);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    rightlayout->addWidget(title);
    rightlayout->addWidget(tabs, 1);
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setSizes({260, 740});
    outer->addWidget(toolbar);
    outer->addWidget(splitter, 1);
    outer->addWidget(status);
    window->resize(1000, 700);
    window->show();
    settle();
}

rawshell::~rawshell()
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- measuring -----------------------------------------------------------------------------

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

namespace {

class paintwatch : public QObject {
public:
    explicit paintwatch(QWidget* target) : m_target(target) { target->installEventFilter(this); }
    ~paintwatch() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint)
            ++painted;
        return false;
    }
    int painted = 0;

private:
    QPointer<QWidget> m_target;
};

} // namespace

void paintuntil(QWidget* w)
{
    // The way an event loop gets there: layout requests, the views' delayed layouts, then the paint.
    paintwatch watch(w);
    for (int i = 0; i < 100 && watch.painted == 0; ++i)
        QCoreApplication::processEvents();
    if (watch.painted == 0)
        w->repaint();
}

std::int64_t heapinuse()
{
    const struct mallinfo2 mi = mallinfo2();
    return static_cast<std::int64_t>(mi.uordblks) + static_cast<std::int64_t>(mi.hblkhd);
}

namespace {
bool usermintime = false;
} // namespace

double mintime(double seconds)
{
    return usermintime ? 0.0 : seconds;
}

void setusermintime(bool given)
{
    usermintime = given;
}

namespace {
bool failed = false;
int prompts = 0;
} // namespace

void fail(benchmark::State& state, const QString& why)
{
    failed = true;
    const QByteArray msg = why.toUtf8();
    std::fprintf(stderr, "zemexp-bench: %s\n", msg.constData());
    state.SkipWithError(msg.constData());
}

bool anyfailure()
{
    return failed;
}

int promptcount()
{
    return prompts;
}

void installsilentprompter()
{
    zemexp::messagebox::of_setprompter([](QWidget*, const zemexp::messageboxrequest&) {
        ++prompts;
        return QMessageBox::Ok;
    });
}

} // namespace zxbench

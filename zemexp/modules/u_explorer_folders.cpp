#include "u_explorer_folders.h"

#include <zemexp/core/modulecall_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/n_svc_win32.h>
#include <zemexp/core/runtimeerror.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/modules/folderchildren_p.h>
#include <zemexp/framework/u_statusbar.h>
#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/modules/explorerlink.h>

#include <QResizeEvent>

namespace zemexp {

namespace {

// The folder module's list: its events are the module's.
class folderlist : public u_svc_lv {
public:
    explicit folderlist(u_explorer_folders* owner) : u_svc_lv(owner), m_owner(owner) {}
    // Both reach the shell, which may run module code that asks the user: a close meanwhile waits
    // with the deletion until the list's own event is over.
    long itemactivate(int index) override
    {
        u_svc_lv::itemactivate(index);
        const modulecall::inside running(m_owner);
        return m_owner->lv_itemactivate(index);
    }
    long key(int akey, quint32 keyflags) override
    {
        u_svc_lv::key(akey, keyflags);
        const modulecall::inside running(m_owner);
        return m_owner->lv_key(akey, keyflags);
    }

private:
    u_explorer_folders* m_owner;
};

// Releases the mouse however the protected block is left.
class capturerelease {
public:
    explicit capturerelease(n_svc_win32* svc) : m_svc(svc) {}
    ~capturerelease()
    {
        if (m_svc)
            m_svc->releasecapture();
    }
    capturerelease(const capturerelease&) = delete;
    capturerelease& operator=(const capturerelease&) = delete;

private:
    n_svc_win32* m_svc;
};

constexpr int labely = 416;

} // namespace

struct u_explorer_folders::Private {
    QPointer<u_svc_tv> watchedtree;
    const explorerlink* watchedexplorer = nullptr; // compared only
    QMetaObject::Connection refreshconnection;
    int listed = 0; // the item whose children are listed; 0 for none
};

u_explorer_folders::u_explorer_folders(QWidget* parent)
    : u_explorer(parent), st_label(new u_svc_st(this)), lv_1(new folderlist(this)), d(std::make_unique<Private>())
{
    staticclass = true;
    st_label->setGeometry(0, labely, 1696, st_label->sizeHint().height() * 2);
    st_label->setAutoFillBackground(true);
    st_label->setBackgroundRole(QPalette::Window);
    st_label->setText(tr("No Items"));
    st_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    st_label->anchorleft = true;
    st_label->anchorright = true;
    lv_1->move(55, 64);
    lv_1->setFrameShape(QFrame::NoFrame);
    lv_1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_1->setAccessibleName(tr("Folder contents"));
    setFocusProxy(lv_1);
}

u_explorer_folders::~u_explorer_folders() = default;

void u_explorer_folders::resizeEvent(QResizeEvent* event)
{
    u_explorer::resizeEvent(event);
    // The list is docked to fill the module; the notice spans the full width below its top edge.
    lv_1->setGeometry(rect());
    const int h = st_label->height();
    const int y = qBound(0, qMin(labely, (height() - h) / 2), qMax(0, height() - h));
    st_label->setGeometry(0, y, width(), h);
}

void u_explorer_folders::ke_postopen()
{
    u_explorer::ke_postopen();
    lv_1->addcolumn(tr("Modules"), Qt::AlignLeft, lv_1->width() - 48);
    st_label->setbringtotop(false);
}

void u_explorer_folders::ke_explorer_activate()
{
    u_explorer::ke_explorer_activate();
    relist();
    // The user walking the tree with the keys stays there (Enter, Tab or F6 come in here); a click
    // or a selection made by code hands the focus to the list.
    explorerlink* link = of_getlink();
    const u_svc_tv* ltv = link ? link->of_gettree() : nullptr;
    if (!ltv || !ltv->of_inkeypress())
        lv_1->setFocus();
}

void u_explorer_folders::relist()
{
    explorerlink* link = of_getlink();
    u_svc_tv* ltv = link ? link->of_gettree() : nullptr;
    watch(ltv);
    const int current = ltv ? ltv->finditem(tvnavigation::currenttreeitem, 0) : -1;
    d->listed = current > 0 ? current : 0;
    if (d->listed > 0)
        lv_1->of_setsource(std::make_unique<folderchildren>(ltv, d->listed)); // one reset, nothing copied
    else
        lv_1->deleteitems();
    shownotice();
}

void u_explorer_folders::shownotice()
{
    // Behind icons the notice cannot be seen; hidden there, it is not painted under them at every
    // listing and a screen reader does not read "No Items" out of a folder that has some.
    const bool empty = lv_1->totalitems() < 1;
    st_label->setbringtotop(empty);
    st_label->setVisible(empty);
}

void u_explorer_folders::watch(u_svc_tv* tree)
{
    explorerlink* link = of_getlink();
    if (link && link != d->watchedexplorer) {
        disconnect(d->refreshconnection);
        d->watchedexplorer = link;
        d->refreshconnection = link->of_onmodulesrefreshed(this, [this] { modulesrefreshed(); });
    }
    if (tree == d->watchedtree)
        return;
    if (d->watchedtree)
        disconnect(d->watchedtree->model(), nullptr, this, nullptr);
    d->watchedtree = tree;
    if (!tree)
        return;
    QAbstractItemModel* model = tree->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topleft, const QModelIndex& bottomright) {
                if (d->listed > 0 && d->watchedtree && d->watchedtree->of_handle(topleft.parent()) == d->listed)
                    lv_1->of_sourcechanged(topleft.row(), bottomright.row());
            });
    // Items added, removed or moved: the rows are read again (none once the listed item is gone).
    const auto reread = [this] {
        lv_1->of_sourcereset();
        shownotice();
    };
    connect(model, &QAbstractItemModel::modelReset, this, reread);
    connect(model, &QAbstractItemModel::rowsInserted, this, reread);
    connect(model, &QAbstractItemModel::rowsRemoved, this, reread);
    connect(model, &QAbstractItemModel::rowsMoved, this, reread);
    connect(model, &QAbstractItemModel::layoutChanged, this, reread);
}

void u_explorer_folders::modulesrefreshed()
{
    // The tree was rebuilt under new handles; the folder in front lists its item's children again.
    explorerlink* link = of_getlink();
    if (!link || link->of_getcurrentmodule() != this)
        return;
    relist();
    if (u_statusbar* status = link->of_getstatusbar())
        status->of_settext(1, ke_getstatustext());
}

bool u_explorer_folders::ke_canclose()
{
    u_explorer::ke_canclose();
    return false;
}

QString u_explorer_folders::ke_getstatustext()
{
    u_explorer::ke_getstatustext();
    return tr("%n Item(s)", nullptr, lv_1->totalitems());
}

long u_explorer_folders::lv_itemactivate(int index)
{
    explorerlink* link = of_getlink();
    if (index < 1 || !link)
        return 0;
    u_svc_tv* ltv = link->of_gettree();
    if (!ltv)
        return 0;
    // Read the item first: selecting it may refill this very list.
    listviewitem llvi;
    lv_1->getitem(index, llvi);
    n_svc_mgr mgr;
    n_svc_win32* win32 = nullptr;
    mgr.of_loadsvc(win32, QStringLiteral("n_svc_win32"));
    if (win32)
        win32->setcapture(lv_1);
    const capturerelease release(win32);
    try {
        ltv->selectitem(static_cast<int>(llvi.Data));
    } catch (const runtimeerror&) {
        // A failure inside the selected module is dropped; the shell stays usable.
    }
    return 0;
}

long u_explorer_folders::lv_key(int key, quint32 /*keyflags*/)
{
    if (explorerlink* link = of_getlink(); key == Qt::Key_Backspace && link)
        link->of_uponefolder();
    return 0;
}

namespace {
[[maybe_unused]] const bool registered = registerModule<u_explorer_folders>(QStringLiteral("u_explorer_folders"));
}

} // namespace zemexp

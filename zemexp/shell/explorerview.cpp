#include "explorerview.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QVBoxLayout>

namespace zemexp {

explorerview::explorerview(QWidget* parent) : explorerview(std::make_unique<n_explorer>(), parent) {}

explorerview::explorerview(std::unique_ptr<n_explorer> explorer, QWidget* parent) : QWidget(parent)
{
    layoutpanes();
    if (explorer) {
        n_explorer* e = explorer.get();
        m_owned = std::move(explorer);
        of_register(e);
    }
}

explorerview::~explorerview()
{
    m_owned.reset();
}

void explorerview::layoutpanes()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_toolbar = new u_dwtb_explorer(this);
    m_splitter = new u_splitcontainer_explorer(this);
    m_status = new u_statusbar_explorer(this);
    m_tree = new u_tv_explorer(m_splitter);
    auto* right = new QWidget(m_splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->setSpacing(0);
    m_title = new u_border_explorer(right);
    m_sheets = new u_sheets_explorer(right);
    rightlayout->addWidget(m_title);
    rightlayout->addWidget(m_sheets, 1);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(right);
    // A wider window widens the modules, not the tree; the user may still drag the handle.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({initialtreewidth, 3 * initialtreewidth});
    outer->addWidget(m_toolbar);
    outer->addWidget(m_splitter, 1);
    outer->addWidget(m_status);
}

void explorerview::of_register(n_explorer* explorer)
{
    if (m_owned && m_owned.get() != explorer)
        m_owned.reset();
    m_explorer = explorer;
    if (explorer)
        explorer->of_register(m_tree, m_sheets, m_toolbar, m_splitter, m_title, m_status);
}

n_explorer* explorerview::of_getexplorer() const { return m_explorer; }
u_tv_explorer* explorerview::treeview() const { return m_tree; }
u_sheets_explorer* explorerview::sheets() const { return m_sheets; }
u_dwtb_explorer* explorerview::toolbar() const { return m_toolbar; }
u_splitcontainer_explorer* explorerview::splitter() const { return m_splitter; }
u_border_explorer* explorerview::titlebar() const { return m_title; }
u_statusbar_explorer* explorerview::statusbar() const { return m_status; }

int explorerview::of_setmodules(const n_svc_ds& table)
{
    if (!m_explorer)
        return -1;
    m_explorer->of_setmodules(table);
    return m_explorer->of_populatemodules();
}

int explorerview::of_loadmodules(const QString& jsonfile, QString* error)
{
    n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    if (table.of_importjsonfile(jsonfile, error) != 1)
        return -1;
    if (!m_explorer) {
        if (error)
            *error = tr("No explorer controller to show %1").arg(jsonfile);
        return -1;
    }
    return of_setmodules(table);
}

} // namespace zemexp

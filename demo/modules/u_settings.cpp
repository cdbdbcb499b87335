/*
 * Builds the settings page and keeps its heading line in step with the way the user came to it.
 * The constructor lays out the form once; ke_explorer_activate() then reads the selected tree node
 * on each activation and stores its label, so that one object can serve several nodes.
 */
#include "u_settings.h"

#include "modulepage.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

u_settings::u_settings(QWidget* parent) : u_explorer(parent), m_from(new QLabel(this))
{
    staticclass = true;
    QVBoxLayout* layout = of_pagelayout(
        this, tr("Settings"),
        tr("One module, two tree nodes: <b>Settings</b> and <b>Preferences</b> both name this "
           "single-instance class, so either one brings this same tab to the front."));

    m_from->setTextFormat(Qt::RichText);
    layout->addWidget(m_from);
    layout->addSpacing(6);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    auto* tree = new QCheckBox(tr("Show the folder pane at start"), this);
    tree->setChecked(true);
    auto* reopen = new QCheckBox(tr("Reopen the last module at start"), this);
    auto* history = new QSpinBox(this);
    history->setRange(1, 50);
    history->setValue(10);
    auto* density = new QComboBox(this);
    density->addItems({tr("Comfortable"), tr("Compact")});
    form->addRow(tr("Folders:"), tree);
    form->addRow(QString(), reopen);
    form->addRow(tr("History entries:"), history);
    form->addRow(tr("Layout:"), density);
    auto* narrow = new QWidget(this);
    narrow->setMaximumWidth(520);
    narrow->setLayout(form);
    layout->addWidget(narrow);
    layout->addStretch(1);
}

// The line in m_from stays blank until this has run once. Without an explorer, a tree or a
// readable selected item it returns early and leaves m_node and the text of the previous
// activation.
void u_settings::ke_explorer_activate()
{
    u_explorer::ke_explorer_activate();
    zemexp::u_tv_explorer* tree = inv_explorer ? inv_explorer->of_getexplorertreeview() : nullptr;
    zemexp::treeviewitem item;
    if (!tree || tree->getitem(tree->of_selecteditem(), item) != 1)
        return;
    m_node = item.Label;
    // m_from shows rich text, so the label is escaped: "A & B" goes in as "A &amp; B". m_node
    // keeps the plain label for comparisons.
    m_from->setText(tr("Reached from the tree node <b>%1</b>.").arg(m_node.toHtmlEscaped()));
}

ZEMEXP_REGISTER_MODULE(u_settings)

/*
 * Shows a static welcome page: an outer layout holds a scroll area, the scroll area holds a page
 * widget, and of_pagelayout puts the heading on that page with the guide below it. Everything is
 * built once in the constructor and owned through Qt parents, so no pointers are kept.
 */
#include "u_home.h"

#include "modulepage.h"

#include <zemexp/core/moduleregistry.h>

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

u_home::u_home(QWidget* parent) : u_explorer(parent)
{
    // The guide is longer than a small window is high: the page scrolls rather than being cut.
    auto* outer = new QVBoxLayout(this);
    // The page inside has its own margins from of_pagelayout; more here would push the scroll bar
    // in from the edge.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's width, so the labels wrap to it and no horizontal scroll
    // bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);

    // Laid out on page, not on this: the module already has outer as its layout, and a widget
    // takes only one.
    QVBoxLayout* layout = of_pagelayout(
        page, tr("Welcome to the zemexp demo"),
        tr("A small application built on the zemexp explorer shell. Each item in the tree on the left "
           "opens a module in its own tab; every module shows one thing the shell does."));

    auto* guide = new QLabel(page);
    guide->setTextFormat(Qt::RichText);
    guide->setWordWrap(true);
    guide->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // One translatable string whose whole English text is the lookup key: changing a word here
    // leaves existing translations unmatched until they are updated.
    guide->setText(
        tr("<table cellspacing='0' cellpadding='5'>"
           "<tr><td><b>Sales</b>, <b>Administration</b></td><td>Folders: the built-in folder module lists a "
           "node's children as icons. Double-click one to open it, Backspace goes up a level.</td></tr>"
           "<tr><td><b>Orders</b></td><td>An editable table. The first change puts the module in edit mode and "
           "the tree marks it with (*); closing it asks whether to save.</td></tr>"
           "<tr><td><b>New customer</b></td><td>Type a name, then try to leave: the form keeps the selection "
           "until it is saved or cleared.</td></tr>"
           "<tr><td><b>Quarterly report</b></td><td>Sets its own text in the title bar.</td></tr>"
           "<tr><td><b>System status</b></td><td>Fills the status bar with three panels of its own.</td></tr>"
           "<tr><td><b>Settings</b>, <b>Preferences</b></td><td>Two tree nodes served by one single-instance "
           "module: both select the same tab.</td></tr>"
           "<tr><td><b>Inventory</b></td><td>Names a class this application does not have; the shell opens "
           "its placeholder instead.</td></tr>"
           "</table>"
           "<p><b>Toolbar:</b> Back and Forward retrace the selections (their arrows list the history), Up "
           "selects the parent node, Folders hides the tree, Close Module closes the current tab. The arrow "
           "next to Close Module closes them all. At most 20 modules can be open at once.</p>"));
    layout->addWidget(guide);
    // Takes the spare height in a tall window, so the guide stays under the heading.
    layout->addStretch(1);
}

QString u_home::ke_getstatustext()
{
    return tr("Welcome: pick a module in the tree");
}

ZEMEXP_REGISTER_MODULE(u_home)

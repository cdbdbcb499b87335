#include "u_systemstatus.h"

#include "modulepage.h"

#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/u_statusbar.h>

#include <QHeaderView>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

u_systemstatus::u_systemstatus(QWidget* parent) : u_explorer(parent)
{
    QVBoxLayout* layout = of_pagelayout(
        this, tr("System status"),
        tr("This module fills the status bar itself: three panels of its own instead of the shell's "
           "single line of text. Pick another module and the shell takes the status bar back."));

    auto* services = new QTreeWidget(this);
    services->setRootIsDecorated(false);
    services->setAlternatingRowColors(true);
    services->setHeaderLabels({tr("Service"), tr("State"), tr("Up since")});
    const struct {
        const char* name;
        bool running;
        const char* since;
    } rows[] = {
        {QT_TR_NOOP("Order service"), true, "2024-12-14 06:00"},  {QT_TR_NOOP("Mail relay"), true, "2024-12-14 06:00"},
        {QT_TR_NOOP("Report builder"), true, "2024-12-16 22:15"}, {QT_TR_NOOP("Nightly backup"), false, "—"},
        {QT_TR_NOOP("Search index"), true, "2024-12-15 03:30"},
    };
    for (const auto& r : rows) {
        auto* item = new QTreeWidgetItem(services, {tr(r.name), r.running ? tr("Running") : tr("Stopped"),
                                                    QString::fromUtf8(r.since)});
        item->setForeground(1, r.running ? QColor(0, 120, 40) : QColor(170, 30, 30));
    }
    services->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    services->header()->setStretchLastSection(true);
    layout->addWidget(services, 1);
}

bool u_systemstatus::ke_overridestatusbar(zemexp::u_statusbar* auo_statusbar)
{
    auo_statusbar->of_setlayout(3);
    auo_statusbar->of_settext(1, tr("4 of 5 services running"));
    auo_statusbar->of_settext(2, tr("Queue: 12 jobs"));
    auo_statusbar->of_settext(3, tr("Checked at %1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
    return true;
}

ZEMEXP_REGISTER_MODULE(u_systemstatus)

/*
 * Lists the services in a table and reports their totals in the status bar. The constructor fills
 * the table from a fixed list and counts as it goes; ke_overridestatusbar() later formats those
 * two counts, so table and status bar agree. The counts are not updated after construction.
 */
#include "u_systemstatus.h"

#include "modulepage.h"

#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/u_statusbar.h>

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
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
        QDateTime since; // invalid: not running
    } rows[] = {
        {QT_TR_NOOP("Order service"), {{2024, 12, 14}, {6, 0}}},  {QT_TR_NOOP("Mail relay"), {{2024, 12, 14}, {6, 0}}},
        {QT_TR_NOOP("Report builder"), {{2024, 12, 16}, {22, 15}}}, {QT_TR_NOOP("Nightly backup"), {}},
        {QT_TR_NOOP("Search index"), {{2024, 12, 15}, {3, 30}}},
    };
    const QLocale locale;
    // The names are only marked by QT_TR_NOOP in the list and translated here by tr(). A row
    // without a date, such as Nightly backup, has an invalid QDateTime and so counts as stopped:
    // the five rows give m_services 5 and m_running 4.
    for (const auto& r : rows) {
        const bool running = r.since.isValid();
        auto* item = new QTreeWidgetItem(services, {tr(r.name), running ? tr("Running") : tr("Stopped"),
                                                    running ? locale.toString(r.since, QLocale::ShortFormat)
                                                            : QStringLiteral("—")});
        item->setForeground(1, running ? QColor(0, 120, 40) : QColor(170, 30, 30));
        ++m_services;
        if (running)
            ++m_running;
    }
    services->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    services->header()->setStretchLastSection(true);
    layout->addWidget(services, 1);
}

bool u_systemstatus::ke_overridestatusbar(zemexp::u_statusbar* auo_statusbar)
{
    // Three panels first, since the texts below are addressed by panel number, counted from 1.
    auo_statusbar->of_setlayout(3);
    const QLocale locale;
    auo_statusbar->of_settext(
        1, tr("Services running: %1 of %2").arg(locale.toString(m_running), locale.toString(m_services)));
    auo_statusbar->of_settext(2, tr("Jobs in the queue: %1").arg(locale.toString(12)));
    // The time is taken on each call, not when the page was built.
    auo_statusbar->of_settext(3, tr("Checked at %1").arg(locale.toString(QTime::currentTime(), QLocale::ShortFormat)));
    return true;
}

ZEMEXP_REGISTER_MODULE(u_systemstatus)

/*
 * Keeps two copies of the orders: the table the user edits and m_saved, the texts as last saved.
 * fill() copies m_saved into the table and of_save() copies the table back. Each edit goes through
 * setdirty, which updates the buttons, the modified mark and the status text together. Opening an
 * order is separate from editing: it shows the row below the table and records the order number in
 * the history, from which the handler finds the row again.
 */
#include "u_orders.h"

#include "modulepage.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/core/messagebox.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/panes/u_statusbar_explorer.h>

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Zero-based, so it has to match the header order: Order 0, Customer 1, Date 2, Amount 3, Status
// 4.
constexpr int amountcolumn = 3;
}

u_orders::u_orders(QWidget* parent) : u_explorer(parent), m_table(new QTableWidget(this))
{
    QVBoxLayout* layout = of_pagelayout(
        this, tr("Orders"),
        tr("Double-click a cell to change it. The first change puts the module in edit mode: the tree marks "
           "it with (*), and closing it, by any route, asks whether to save. Double-click an order number "
           "to open the order; Back returns to the order you came from."));

    // Dates and amounts as the user's locale writes them.
    const QLocale locale;
    const struct {
        const char* number;
        const char* customer;
        QDate date;
        double amount;
        const char* status;
    } orders[] = {
        {"10231", "Alder & Sons", {2024, 10, 2}, 1240.00, QT_TR_NOOP("Shipped")},
        {"10232", "Bluefin Traders", {2024, 10, 9}, 318.50, QT_TR_NOOP("Shipped")},
        {"10233", "Cedar Street Bakery", {2024, 10, 17}, 96.20, QT_TR_NOOP("Open")},
        {"10234", "Delta Tools", {2024, 11, 3}, 2870.00, QT_TR_NOOP("Invoiced")},
        {"10235", "Elm Grove Farm", {2024, 11, 21}, 455.75, QT_TR_NOOP("Open")},
        {"10236", "Fjord Logistics", {2024, 12, 1}, 12300.00, QT_TR_NOOP("On hold")},
        {"10237", "Granite Works", {2024, 12, 8}, 730.40, QT_TR_NOOP("Open")},
        {"10238", "Hillside Café", {2024, 12, 15}, 64.90, QT_TR_NOOP("Shipped")},
    };
    // From here on an order is plain text in the user's locale; 1240.00 becomes 1,240.00 in US
    // English. The status literals were only marked for translation above and are translated here.
    for (const auto& o : orders)
        m_saved.push_back({QString::fromLatin1(o.number), QString::fromUtf8(o.customer),
                           locale.toString(o.date, QLocale::ShortFormat), locale.toString(o.amount, 'f', 2),
                           tr(o.status)});
    m_table->setAccessibleName(tr("Orders"));
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({tr("Order"), tr("Customer"), tr("Date"), tr("Amount"), tr("Status")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    fill();
    // setdirty uses m_save and m_discard, which are created further down, so nothing may edit the
    // table between this line and their creation.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { setdirty(true); });
    layout->addWidget(m_table, 1);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("orderdetail"));
    m_detail->hide();
    layout->addWidget(m_detail);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 0)
            of_openorder(row);
    });
    // Going back or forward to an order shows it again; the module's entry without one shows the list.
    of_sethistoryhandler([this](const QVariantMap& state) {
        // Calls showorder rather than of_openorder, so going back does not add a new history
        // entry. An entry without an order gives an empty number, row -1, and the detail line is
        // hidden.
        showorder(rowoforder(state.value(QStringLiteral("order")).toString()));
    });

    auto* buttons = new QHBoxLayout;
    m_open = new QPushButton(tr("Open order"), this);
    // With no current cell the row is -1, which closes the open order.
    connect(m_open, &QPushButton::clicked, this, [this] { of_openorder(m_table->currentRow()); });
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    m_discard = new QPushButton(tr("Discard changes"), this);
    m_save = new QPushButton(tr("Save"), this);
    connect(m_discard, &QPushButton::clicked, this, &u_orders::of_discard);
    connect(m_save, &QPushButton::clicked, this, &u_orders::of_save);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    m_discard->setEnabled(false); // nothing to save until the first edit
    m_save->setEnabled(false);
}

void u_orders::fill()
{
    // Matters when of_discard refills a connected table: each setItem would otherwise report a
    // change and mark the module modified. Only the widget's own signals are blocked; its model
    // still updates the view.
    const QSignalBlocker quiet(m_table); // filling is not an edit
    m_table->setRowCount(static_cast<int>(m_saved.size()));
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QStringList& row = m_saved[static_cast<size_t>(r)];
        for (int c = 0; c < m_table->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(row.value(c));
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable); // a double-click opens the order
            if (c == amountcolumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces, so item pointers must not
            // be kept across fill().
            m_table->setItem(r, c, item);
        }
    }
}

void u_orders::setdirty(bool on)
{
    m_save->setEnabled(on);
    m_discard->setEnabled(on);
    // Must precede the status update below, because ke_getstatustext reads this flag.
    of_setmodified(on); // every edit, not only the first: each is worth saving
    // The shell asks for the status text only on activation; it changes now.
    if (inv_explorer && inv_explorer->of_getcurrentmodule() == this) {
        // Reached only while this module is the current one, so another module's status text is
        // not overwritten.
        if (zemexp::u_statusbar_explorer* status = inv_explorer->of_getexplorerstatusbar())
            status->of_settext(1, ke_getstatustext());
    }
}

// The result of showorder is read from m_opened: row 2 of the initial table sets it to 10233 and
// adds a history point for that number, while row -1 leaves it empty and adds none.
void u_orders::of_openorder(int row)
{
    showorder(row);
    if (!m_opened.isEmpty())
        of_addhistorypoint({{QStringLiteral("order"), m_opened}}, tr("Order %1").arg(m_opened));
}

void u_orders::showorder(int row)
{
    if (row < 0 || row >= m_table->rowCount()) {
        m_opened.clear();
        m_detail->hide();
        return;
    }
    const auto text = [&](int c) { return m_table->item(row, c) ? m_table->item(row, c)->text() : QString(); };
    m_opened = text(0);
    m_table->setCurrentCell(row, 0);
    // All five texts go in with one arg call, so a customer name that contains %1 is shown as
    // typed and not replaced.
    m_detail->setText(tr("Order %1: %2, %3, %4, %5").arg(m_opened, text(1), text(2), text(3), text(4)));
    m_detail->show();
}

// The history stores numbers, not rows, so the row is searched for each time. Gives -1 for an
// empty or unknown number, which showorder takes as nothing to show.
int u_orders::rowoforder(const QString& number) const
{
    for (int r = 0; !number.isEmpty() && r < m_table->rowCount(); ++r) {
        if (m_table->item(r, 0) && m_table->item(r, 0)->text() == number)
            return r;
    }
    return -1;
}

void u_orders::of_save()
{
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // Relies on m_saved having one entry per table row and one text per column, as the
        // constructor and fill() set it up.
        QStringList& row = m_saved[static_cast<size_t>(r)];
        for (int c = 0; c < m_table->columnCount(); ++c)
            row[c] = m_table->item(r, c) ? m_table->item(r, c)->text() : QString();
    }
    setdirty(false);
}

void u_orders::of_discard()
{
    fill();
    setdirty(false);
}

bool u_orders::ke_canclose()
{
    return !of_ismodified();
}

// Save and Discard both end in setdirty(false), so ke_canclose agrees afterwards. Cancel, or
// dismissing the box, gives -1 and leaves the edits alone.
int u_orders::ke_explorer_closequery()
{
    if (!of_ismodified())
        return 1;
    zemexp::messageboxrequest request;
    request.title = tr("Orders");
    request.text = tr("Save changes?");
    request.icon = QMessageBox::Question;
    request.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    request.defaultbutton = QMessageBox::Save;
    switch (zemexp::messagebox::of_show(this, request)) {
    case QMessageBox::Save: of_save(); return 1;
    case QMessageBox::Discard: of_discard(); return discarded; // a session leaves it out
    default: return -1;
    }
}

void u_orders::ke_savestate(QVariantMap& state)
{
    // Without edits nothing is stored, and a later restore then leaves the table as the
    // constructor filled it.
    if (!of_ismodified())
        return;
    QVariantList rows;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m_table->columnCount(); ++c)
            row << (m_table->item(r, c) ? m_table->item(r, c)->text() : QString());
        // Appended as one nested value, so the list has an entry per row: 8 for the initial table,
        // not 40.
        rows.append(row);
    }
    state.insert(QStringLiteral("edits"), rows);
}

void u_orders::ke_restorestate(const QVariantMap& state)
{
    // Only a table of the shape this module shows; anything else is not its own.
    const QVariantList rows = state.value(QStringLiteral("edits")).toList();
    // A state without edits gives an empty list, so it also stops here.
    if (rows.size() != m_table->rowCount())
        return;
    // Every row is checked before any cell is written, so a bad row cannot leave the table half
    // restored.
    for (const QVariant& row : rows) {
        if (row.toStringList().size() != m_table->columnCount())
            return;
    }
    {
        // Keeps each setText from calling setdirty; it is called once at the end instead.
        const QSignalBlocker quiet(m_table);
        for (int r = 0; r < m_table->rowCount(); ++r) {
            const QStringList row = rows[r].toStringList();
            for (int c = 0; c < m_table->columnCount(); ++c)
                m_table->item(r, c)->setText(row[c]);
        }
    }
    // m_saved is left untouched, so Discard still returns to the saved orders after a restore.
    setdirty(true);
}

QString u_orders::ke_getstatustext()
{
    // One sentence each, so a translation may order its words as its language does.
    const QString count = QLocale().toString(m_table->rowCount());
    return of_ismodified() ? tr("%1 orders, unsaved changes").arg(count) : tr("%1 orders").arg(count);
}

ZEMEXP_REGISTER_MODULE(u_orders)

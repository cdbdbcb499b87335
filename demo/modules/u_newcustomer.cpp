/*
 * Holds a three-field form and uses one test, of_hasinput, to decide whether the user may leave or
 * close it. Edits reach the Save button and the confirmation label through textChanged, which also
 * fires when clear() empties the fields. Leaving with input is refused with a message, while
 * closing offers to discard it. In both queries 1 means go ahead and -1 means stay.
 */
#include "u_newcustomer.h"

#include "modulepage.h"

#include <zemexp/core/messagebox.h>
#include <zemexp/core/moduleregistry.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

u_newcustomer::u_newcustomer(QWidget* parent)
    : u_explorer(parent), m_name(new QLineEdit(this)), m_email(new QLineEdit(this)), m_city(new QLineEdit(this)),
      m_save(new QPushButton(tr("Save customer"), this)), m_saved(new QLabel(this))
{
    QVBoxLayout* layout = of_pagelayout(
        this, tr("New customer"),
        tr("Type a name and then pick another item in the tree: the form holds on to the selection "
           "until the customer is saved or the form is cleared."));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setHorizontalSpacing(16);
    m_name->setPlaceholderText(tr("Company or person"));
    m_email->setPlaceholderText(tr("name@example.com"));
    form->addRow(tr("&Name:"), m_name);
    form->addRow(tr("&E-mail:"), m_email);
    form->addRow(tr("&City:"), m_city);
    auto* narrow = new QWidget(this);
    narrow->setMaximumWidth(520);
    narrow->setLayout(form);
    layout->addWidget(narrow);

    auto* buttons = new QHBoxLayout;
    auto* clearbutton = new QPushButton(tr("Clear"), this);
    buttons->addWidget(m_save);
    buttons->addWidget(clearbutton);
    buttons->addWidget(m_saved, 1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    m_save->setEnabled(false);
    for (QLineEdit* field : {m_name, m_email, m_city}) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            // Save needs a name, but any field counts as input: with only a city typed, Save stays
            // disabled and the form still holds the selection.
            m_save->setEnabled(!m_name->text().trimmed().isEmpty());
            m_saved->clear();
        });
    }
    connect(m_save, &QPushButton::clicked, this, &u_newcustomer::save);
    connect(clearbutton, &QPushButton::clicked, this, &u_newcustomer::clear);
    setFocusProxy(m_name);
}

// Blanks do not count: a name of two spaces is no input, so the user can leave.
bool u_newcustomer::of_hasinput() const
{
    for (const QLineEdit* field : {m_name, m_email, m_city}) {
        if (!field->text().trimmed().isEmpty())
            return true;
    }
    return false;
}

void u_newcustomer::save()
{
    const QString name = m_name->text().trimmed();
    // The name is read before this empties the field. The message must come after it, since
    // clearing a filled field fires textChanged, which wipes m_saved.
    clear();
    m_saved->setText(tr("Saved %1.").arg(name));
}

void u_newcustomer::clear()
{
    for (QLineEdit* field : {m_name, m_email, m_city})
        field->clear();
    m_name->setFocus();
}

int u_newcustomer::ke_explorer_selectionchanging()
{
    if (!of_hasinput())
        return 1;
    // Several routes may ask within one attempt (tree, tab, history); one message is enough.
    if (!m_warned) {
        // Set before the message opens, so a further request arriving while it is on screen is
        // refused silently.
        m_warned = true;
        zemexp::messageboxrequest request;
        request.title = tr("New customer");
        request.text = tr("The new customer has not been saved. Save it or clear the form before leaving this page.");
        request.icon = QMessageBox::Information;
        zemexp::messagebox::of_show(this, request);
        // Runs once control is back in the event loop, after the current attempt is over, so the
        // next attempt warns again. With this as context, the timer is dropped if the module is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { m_warned = false; });
        m_name->setFocus();
    }
    return -1;
}

bool u_newcustomer::ke_canclose()
{
    return !of_hasinput();
}

int u_newcustomer::ke_explorer_closequery()
{
    if (!of_hasinput())
        return 1;
    zemexp::messageboxrequest request;
    request.title = tr("New customer");
    request.text = tr("Discard the customer you started?");
    request.icon = QMessageBox::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    // Enter on the question keeps the input; only an explicit Yes discards it.
    request.defaultbutton = QMessageBox::No;
    if (zemexp::messagebox::of_show(this, request) != QMessageBox::Yes)
        return -1;
    // Leaves the form empty, so of_hasinput is false if the shell asks again.
    clear();
    return discarded; // a session does not bring the thrown-away form back
}

QString u_newcustomer::ke_getstatustext()
{
    return tr("Fill in the form and save the customer");
}

ZEMEXP_REGISTER_MODULE(u_newcustomer)

/*
 * Hooks into three places while a watch exists: Qt's message handler, the prompter behind
 * `messagebox`, and a repeating timer that looks for open modal windows. What the hooks see is
 * collected in lists, questions and dialogs under the step named last, until a take method hands a
 * list over and empties it. The message handler is a plain function without an object, so it
 * reaches the watch's list through file-level pointers, which is why two watches cannot coexist.
 */
#include "testerwatch_p.h"

#include <zemexp/core/messagebox.h>

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QWidget>

#include <optional>

namespace zemexp {

namespace {

// The module-call boundary's report of an exception (zemexp/core/modulecall.cpp).
const QRegularExpression& thrownreport()
{
    // "zemexp: module u_orders (node 2) threw from ke_open: no rows" yields "u_orders", "ke_open"
    // and "no rows". The node part may be absent, and the dot matches line breaks so that a text
    // of several lines is kept whole. The pattern must follow the boundary's wording.
    static const QRegularExpression re(
        QStringLiteral("^zemexp: module (\\S+)(?: \\(node -?\\d+\\))? threw from (\\S+): (.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

testerwatch* current = nullptr;
std::vector<testerwatch::thrown>* thrownsink = nullptr;
QtMessageHandler previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A matching report is recorded and swallowed; any other message goes on to the handler that
    // was installed before.
    if (thrownsink && type == QtCriticalMsg) {
        if (const QRegularExpressionMatch m = thrownreport().match(message); m.hasMatch()) {
            thrownsink->push_back({m.captured(1), m.captured(2), m.captured(3)});
            return;
        }
    }
    if (previous)
        previous(type, context, message);
}

// What Enter chooses: the default button, else the first one offered.
QMessageBox::StandardButton enter(const messageboxrequest& request)
{
    // A default button that is not among those offered is ignored.
    if (request.defaultbutton != QMessageBox::NoButton && request.buttons.testFlag(request.defaultbutton))
        return request.defaultbutton;
    // The standard buttons are single bits, so this walks them in order of value, not of display:
    // Yes and No without a default give Yes. Ok is returned when no standard button was offered.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (request.buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    }
    return QMessageBox::Ok;
}

} // namespace

struct testerwatch::Private {
    QString step;
    std::vector<testerwatch::thrown> caught;
    std::vector<seen> questions;
    std::vector<seen> dialogs;
    std::optional<messagebox::prompterscope> prompter;
    QObject alive; // the watchdog's owner: outside everything the tester counts as left over
    QTimer* watchdog = nullptr;
};

testerwatch::testerwatch() : d(std::make_unique<Private>())
{
    Q_ASSERT(!current);
    current = this;
    thrownsink = &d->caught;
    previous = qInstallMessageHandler(handler);
    // The prompter captures this watch, so it must not outlive it; the destructor ends it first.
    d->prompter.emplace([this](QWidget*, const messageboxrequest& request) {
        d->questions.push_back({d->step, request.text});
        return enter(request);
    });
    // A dialog of the module's own runs a nested event loop; this timer runs inside it.
    d->watchdog = new QTimer(&d->alive);
    d->watchdog->setInterval(200);
    QObject::connect(d->watchdog, &QTimer::timeout, &d->alive, [this] { closemodal(); });
    d->watchdog->start();
}

testerwatch::~testerwatch()
{
    d->prompter.reset();
    // The old handler goes back in before the pointers are cleared, so that no message reaches
    // `handler` while it has nowhere to pass it on.
    qInstallMessageHandler(previous);
    previous = nullptr;
    thrownsink = nullptr;
    current = nullptr;
}

// Closes one window per tick, so nested dialogs go one after the other, starting with the active
// one. A popup, such as a menu, is looked for when no modal window is active. A window still open
// at the next tick is recorded again.
void testerwatch::closemodal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        modal = QApplication::activePopupWidget();
    if (!modal)
        return;
    const QString title = modal->windowTitle().isEmpty() ? modal->objectName() : modal->windowTitle();
    d->dialogs.push_back({d->step, QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()), title)});
    // `reject` ends a dialog's `exec` with the answer Cancel would give.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

void testerwatch::of_setstep(const QString& as_step)
{
    d->step = as_step;
}

QString testerwatch::of_step() const
{
    return d->step;
}

std::vector<testerwatch::thrown> testerwatch::of_takethrown()
{
    // The vector is emptied in place, so `thrownsink` stays valid and later exceptions are still
    // collected.
    return std::exchange(d->caught, {});
}

std::vector<testerwatch::seen> testerwatch::of_takequestions()
{
    return std::exchange(d->questions, {});
}

std::vector<testerwatch::seen> testerwatch::of_takedialogs()
{
    return std::exchange(d->dialogs, {});
}

} // namespace zemexp

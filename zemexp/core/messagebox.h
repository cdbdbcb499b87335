#pragma once

#include <zemexp/zemexp_export.h>

#include <QMessageBox>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace zemexp {

/// What a message box asks of the user.
struct messageboxrequest {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultbutton = QMessageBox::NoButton;
};

/// The shell's one way to show a message box. The prompter behind it can be replaced, so that
/// tests (and hosts with their own dialogs) answer it without a modal loop.
class ZEMEXP_EXPORT messagebox {
public:
    using prompter = std::function<QMessageBox::StandardButton(QWidget* parent, const messageboxrequest&)>;

    /// Shows the request through the current prompter and returns the button the user chose.
    static QMessageBox::StandardButton of_show(QWidget* parent, const messageboxrequest& request);

    /// Replaces the prompter; an empty function restores the real QMessageBox. Returns the previous one.
    static prompter of_setprompter(prompter p);

    /// Uses a prompter for the lifetime of the guard and puts the previous one back on every way out.
    class ZEMEXP_EXPORT prompterscope {
    public:
        explicit prompterscope(prompter p) : m_previous(of_setprompter(std::move(p))) {}
        ~prompterscope() { of_setprompter(std::move(m_previous)); }
        prompterscope(const prompterscope&) = delete;
        prompterscope& operator=(const prompterscope&) = delete;

    private:
        prompter m_previous;
    };
};

} // namespace zemexp

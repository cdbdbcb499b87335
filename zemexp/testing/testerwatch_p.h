#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace zemexp {

/// What the module did during a tester's run that the shell survives quietly: exceptions the
/// module-call boundary caught (its report is taken instead of printed), questions asked through
/// `messagebox` (answered with the default button, as Enter does) and modal dialogs of the module's
/// own (closed after a moment, so that the run goes on). One watch at a time.
class testerwatch {
public:
    struct thrown {
        QString classname;
        QString event;
        QString what;
    };
    /// Something the module did in a step: a question's text, or a dialog's title and class.
    struct seen {
        QString step;
        QString text;
    };

    testerwatch();
    ~testerwatch();
    testerwatch(const testerwatch&) = delete;
    testerwatch& operator=(const testerwatch&) = delete;

    /// Names the step that is running, for the questions and dialogs seen from now on.
    void of_setstep(const QString& as_step);
    [[nodiscard]] QString of_step() const;
    /// What was seen since the last call, and forgets it.
    [[nodiscard]] std::vector<thrown> of_takethrown();
    [[nodiscard]] std::vector<seen> of_takequestions();
    [[nodiscard]] std::vector<seen> of_takedialogs();

private:
    void closemodal();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zemexp {

class u_explorer;

/// Drives one registered module class through the shell's whole module contract, the way the
/// shell and a user do, and reports every place where the module breaks it. A host runs it in its
/// own test suite, once per module class:
///
/// @code
/// void test_mymodules::orders() { ZEMEXP_VERIFY_MODULE(QStringLiteral("u_orders")); }
/// @endcode
///
/// The tester builds a window with a small module table around the class (a neutral first item,
/// then the module's item), opens the module, selects it and leaves it, sets its modes, saves its
/// state and restores it into a fresh instance in a second window, closes it alone and with
/// close-all, and looks afterwards for what it left behind. When the module has added history points
/// (its preparation opened a place in it, say), it goes Back and Forward through them. Message boxes the module shows through
/// `messagebox` are answered with their default button (Enter); a modal dialog of its own is
/// closed by the tester and reported. It needs a QApplication and runs on its thread.
///
/// A module declares the checks that do not apply to it with a class info, for example a module
/// that always asks before it closes:
///
/// @code
/// class u_journal : public zemexp::u_explorer {
///     Q_OBJECT
///     Q_CLASSINFO("zemexp-tester-skip", "asksbeforeclosing")
/// @endcode
///
/// The words are the check names below (`of_checkname`), comma-separated.
class moduletester {
public:
    /// What the tester checks; each violation names one of them.
    enum class check {
        opening,             ///< one new module per open, registered with its controller and node
        activation,          ///< current and in front after every selection of its item
        leaving,             ///< `ke_explorer_selectionchanging`: a refusal keeps it, an agreement lets it go
        closing,             ///< `ke_explorer_closequery` respected; `ke_canclose` agrees with it and close-all
        closeswithoutasking, ///< a module just opened closes without asking the user ("asksbeforeclosing")
        answers,             ///< title and status bar answers
        modes,               ///< the recorded mode and the " (*)" marker on its tree item
        roundtrip,           ///< the state saved, restored into a fresh instance and saved again is equal
        exceptions,          ///< nothing thrown out of any event
        dialogs,             ///< no modal dialog of its own left running in an event
        leftovers,           ///< no top-level widget, timer or connection left after it closed
        deletion,            ///< deleted once its tab closed
        history,             ///< Back and Forward through the module's own history points keep it in front and
                             ///< keep the history (a point handed back adds no new one)
    };

    /// One broken rule: which check, in which event or step, what was expected and what happened.
    struct violation {
        check which = check::opening;
        QString event;    ///< the event or the shell's step, e.g. "ke_explorer_closequery" or "close-all"
        QString expected; ///< what the contract asks for
        QString actual;   ///< what the module did
        /// "[closing] ke_explorer_closequery: expected ..., but ...".
        [[nodiscard]] QString of_text() const;
    };

    /// What one run found.
    struct result {
        QString classname;
        std::vector<violation> violations;
        std::vector<check> skipped; ///< declared by the module or the caller as not applying
        /// True when no check was violated.
        [[nodiscard]] bool of_passed() const { return violations.empty(); }
        /// True when `c` was violated at least once.
        [[nodiscard]] bool of_violated(check c) const;
        /// One line per violation, headed by the class name; "" when the run passed.
        [[nodiscard]] QString of_report() const;
    };

    /// Tests modules of the class registered as `as_classname` (a name nobody registered tests the
    /// placeholder the shell opens for it).
    explicit moduletester(const QString& as_classname);
    ~moduletester();
    moduletester(const moduletester&) = delete;
    moduletester& operator=(const moduletester&) = delete;

    /// Leaves check `c` out, beside those the module's class declares.
    moduletester& of_skip(check c);
    /// Runs `prepare` on each new module once it is open and in front, before anything is checked
    /// on it: puts it into a state worth saving (an edit, a selection), so that the round trip and
    /// the close questions see real work. A prepared module may ask before it closes.
    moduletester& of_prepare(std::function<void(u_explorer&)> prepare);

    /// Runs every check that applies and returns what it found. The tester's windows are gone again
    /// when it returns.
    [[nodiscard]] result of_run();

    /// The name of a check as a declaration uses it ("closing", "roundtrip", ...).
    [[nodiscard]] static QString of_checkname(check c);
    /// The check a declaration word names: a check name, or "asksbeforeclosing"; nullopt otherwise.
    [[nodiscard]] static std::optional<check> of_checkfromname(const QString& as_name);
    /// The class info a module declares its skipped checks with.
    static constexpr const char* skipclassinfo = "zemexp-tester-skip";

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp

/// In a QtTest function: runs the tester on a class name and fails the test with the tester's
/// report when the module breaks the contract.
#define ZEMEXP_VERIFY_MODULE(classname)                                                                                \
    do {                                                                                                               \
        const ::zemexp::moduletester::result zemexp_tested = ::zemexp::moduletester(classname).of_run();               \
        QVERIFY2(zemexp_tested.of_passed(), qPrintable(zemexp_tested.of_report()));                                    \
    } while (false)

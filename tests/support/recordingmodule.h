#pragma once

#include <zemexp/modules/u_explorer.h>

#include <QStringList>

#include <functional>
#include <map>

namespace zemexp::test {

/// Every contract event any recording module receives, in order, as "event@node".
QStringList& eventlog();

/// Close questions each recording module was asked, by its serial number; kept by the test, so it
/// can still be read once the module is gone.
std::map<int, int>& closequestions();

class recordingmodule;
/// Called with each recording module at the end of its constructor, before the shell has seen it
/// (a test arms the next module opened); empty unless a test sets it.
std::function<void(recordingmodule&)>& oncreated();

/// A module that logs each contract event and answers as it is told.
class recordingmodule : public u_explorer {
    Q_OBJECT
public:
    explicit recordingmodule(QWidget* parent = nullptr);
    ~recordingmodule() override;

    bool canclose = true;
    int closequeryanswer = 1;
    int selectionchanginganswer = 1;
    QString statustext = QStringLiteral("Ready");
    bool overridestatus = false;
    std::function<void()> onactivate; ///< runs inside ke_explorer_activate
    std::function<void()> onclosequery;
    int closequeries = 0;
    int activations = 0;
    bool focusatgotfocus = false;
    const int serial; ///< unique among all recording modules of the test binary
    /// Runs once, as the last thing the module does in the event named `misbehaveat` (e.g.
    /// "activate"): it may throw, delete the module, close it or select an item. "savestate" and
    /// "restorestate" are events too, though they are not logged.
    QString misbehaveat;
    std::function<void()> misbehaviour;
    /// What `ke_savestate` adds to the module's saved state; empty, as the base, unless a test sets
    /// it (a module is only given its state back when there is some).
    QVariantMap savedstate;

    bool ke_canclose() override;
    void ke_explorer_activate() override;
    int ke_explorer_closequery() override;
    void ke_explorer_initialize() override;
    int ke_explorer_selectionchanging() override;
    QString ke_getstatustext() override;
    QString ke_overridetitle() override;
    bool ke_overridestatusbar(u_statusbar* auo_statusbar) override;
    void ke_explorer_gotfocus() override;
    void ke_postopen() override;
    void ke_savestate(QVariantMap& state) override;
    void ke_restorestate(const QVariantMap& state) override;

private:
    void log(const char* event);
    void misbehave(const char* event);
};

/// Same, single-instance.
class staticrecordingmodule : public recordingmodule {
    Q_OBJECT
public:
    explicit staticrecordingmodule(QWidget* parent = nullptr);
};

/// Registers "u_rec" and "u_rec_static" (idempotent).
void registertestmodules();

} // namespace zemexp::test

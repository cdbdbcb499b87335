#pragma once

#include <zemexp/framework/u_sheets.h>

#include <QPointer>

namespace zemexp {

/// Holds one of a tab strip's suspensions for a scope: `issuspended` reads it, `setsuspended` switches
/// it. The constructor suspends; `resume` puts back the state the constructor found and `suspend`
/// takes hold again. Leaving the scope by any path also puts back that state, so a suspension that
/// ends inside another leaves the outer one holding. A strip deleted meanwhile is left alone.
template <bool (u_sheets::*issuspended)() const, void (u_sheets::*setsuspended)(bool)>
class sheetsuspension {
public:
    explicit sheetsuspension(u_sheets* sheets) : m_sheets(sheets), m_was(sheets && (sheets->*issuspended)())
    {
        suspend();
    }
    ~sheetsuspension() { resume(); }
    sheetsuspension(const sheetsuspension&) = delete;
    sheetsuspension& operator=(const sheetsuspension&) = delete;

    void suspend()
    {
        if (m_sheets)
            (m_sheets->*setsuspended)(true);
    }
    void resume()
    {
        if (m_sheets)
            (m_sheets->*setsuspended)(m_was);
    }

private:
    QPointer<u_sheets> m_sheets;
    bool m_was;
};

} // namespace zemexp

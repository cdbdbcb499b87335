#pragma once

#include <zemexp/framework/u_sheets.h>

#include <QPointer>

namespace zemexp {

/// Stops a tab strip's repainting for a scope; `resume` and `suspend` toggle it inside the scope,
/// and leaving the scope by any path always resumes it.
class sheetdrawsuspension {
public:
    explicit sheetdrawsuspension(u_sheets* sheets) : m_sheets(sheets) { suspend(); }
    ~sheetdrawsuspension() { resume(); }
    sheetdrawsuspension(const sheetdrawsuspension&) = delete;
    sheetdrawsuspension& operator=(const sheetdrawsuspension&) = delete;

    void suspend()
    {
        if (m_sheets)
            m_sheets->of_suspenddraw(true);
    }
    void resume()
    {
        if (m_sheets)
            m_sheets->of_suspenddraw(false);
    }

private:
    QPointer<u_sheets> m_sheets;
};

} // namespace zemexp

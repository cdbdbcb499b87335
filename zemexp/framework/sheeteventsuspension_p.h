#pragma once

#include <zemexp/framework/u_sheets.h>

#include <QPointer>

namespace zemexp {

/// Suspends a tab strip's selection events for a scope and restores the previous state.
class sheeteventsuspension {
public:
    explicit sheeteventsuspension(u_sheets* sheets) : m_sheets(sheets), m_was(sheets && sheets->of_areeventssuspended())
    {
        if (m_sheets)
            m_sheets->of_suspendevents(true);
    }
    ~sheeteventsuspension()
    {
        if (m_sheets)
            m_sheets->of_suspendevents(m_was);
    }
    sheeteventsuspension(const sheeteventsuspension&) = delete;
    sheeteventsuspension& operator=(const sheeteventsuspension&) = delete;

private:
    QPointer<u_sheets> m_sheets;
    bool m_was;
};

} // namespace zemexp

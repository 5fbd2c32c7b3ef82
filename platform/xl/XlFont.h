#pragma once

// A font of a workbook; owned by the workbook, which frees it with itself.
class XlFont
{
public:
    bool bold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }

private:
    bool m_bold = false;
};

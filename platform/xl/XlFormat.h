#pragma once

class XlFont;

// A cell format of a workbook: a font and a number format id (0 is General,
// ids below 164 are the built-in formats, the others come from
// XlWorkbook::addCustomNumFormat). Owned by the workbook.
class XlFormat
{
public:
    XlFont* font() const { return m_font; }
    void setFont(XlFont* font) { m_font = font; }
    int numFormat() const { return m_numFormat; }
    void setNumFormat(int id) { m_numFormat = id; }

private:
    XlFont* m_font = nullptr;
    int m_numFormat = 0;
};

#pragma once

#include <QString>

class NumberFormatter;
class QModelIndex;

// The text of one cell of a report model, as the text reports write it: a cell that names its
// column is formatted by the display rule of that column and its analyte, as the screen shows it;
// otherwise its text, a check box as "true", "partial" or nothing, an icon alone as "true".
// Whether the text is a figure tells a writer which texts may need guarding as data, not formulas.
class ReportCellText
{
public:
    struct Field
    {
        QString text;
        // A number, or a text that a numeric display rule made of one.
        bool figure = false;
    };

    static Field of(const QModelIndex& index, const NumberFormatter& formatter);
};

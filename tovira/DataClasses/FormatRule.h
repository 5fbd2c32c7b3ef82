#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// How the values of one column are shown: decimals, percentage, date, enumeration or
// text, whether they carry the analyte's units, and the limits an editor accepts.
class FormatRule
{
public:
    enum Format { String = 0, Decimal = 1, Percentage = 2, DateTime = 3, Enum = 4 };

    // Display text of a value.
    QString format(const QVariant& value) const { return formatValue(value, false); }
    // Spreadsheet number-format mask for a value.
    QString numberFormatPattern(const QVariant& value) const { return formatValue(value, true); }
    QString formatValue(const QVariant& value, bool pattern) const;

    Format format() const { return m_format; }
    char numberFormat() const { return m_numberFormat; }
    int precision() const { return m_precision; }
    char numberFormat2() const { return m_numberFormat2; }
    int precision2() const { return m_precision2; }
    bool isUnitized() const { return m_unitized; }
    double maxValue() const { return m_maxValue; }
    int maxLength() const { return m_maxLength; }
    QStringList formatValues() const { return m_values; }

    void setFormat(Format format) { m_format = format; }
    void setPrecision(int precision) { m_precision = precision; }
    void setPrecision2(int precision) { m_precision2 = precision; }
    void setUnitized(bool unitized) { m_unitized = unitized; }
    void setMaxValue(double maxValue) { m_maxValue = maxValue; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    void setFormatValues(const QStringList& values) { m_values = values; }

    // The format named in the rule file ("decimal", "percentage", "dateTime", "enum");
    // any other name is plain text.
    static Format formatFromName(const QString& name);

private:
    Format m_format = Decimal;
    char m_numberFormat = 'f';
    int m_precision = 2;
    char m_numberFormat2 = 'f';
    int m_precision2 = 2;
    bool m_unitized = false;
    double m_maxValue = -1.0;
    int m_maxLength = -1;
    QStringList m_values;
};

Q_DECLARE_METATYPE(FormatRule)

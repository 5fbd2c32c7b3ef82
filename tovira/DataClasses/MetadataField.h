#pragma once

#include <QString>
#include <QStringList>

// One descriptive header entry of a test. Kind 0: one line; 1: a table whose rows are separated by
// values that are exactly "\n" (the first run holds the column titles); 2: multi-line text.
class MetadataField
{
public:
    MetadataField() = default;
    MetadataField(const QString& name, const QString& value);
    MetadataField(const QString& name, const QStringList& values, int kind);

    QString name() const { return m_name; }
    QStringList values() const { return m_values; }
    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

    void addValue(const QString& value) { m_values.append(value); }
    void appendValues(const QStringList& values) { m_values.append(values); }
    bool isEmpty() const { return m_values.isEmpty(); }
    QString firstValue() const { return m_values.value(0); }
    // Empty text when the field has no value left.
    QString takeFirstValue() { return m_values.isEmpty() ? QString() : m_values.takeFirst(); }

private:
    QString m_name;
    QStringList m_values;
    int m_kind = 0;
};

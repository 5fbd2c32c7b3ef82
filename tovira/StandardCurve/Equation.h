#pragma once

#include <QObject>
#include <QString>

// An equation text in TeX notation, kept for the chart module's vocabulary.
class Equation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString& text);

signals:
    void textChanged(QString text);

private:
    QString m_text = QStringLiteral("$$y = {mx}$$");
};

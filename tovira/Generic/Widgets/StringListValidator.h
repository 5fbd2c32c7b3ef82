#pragma once

#include <QStringList>
#include <QValidator>

// Accepts the listed texts; prefixes of them are Intermediate.
class StringListValidator : public QValidator
{
    Q_OBJECT

public:
    explicit StringListValidator(QObject* parent = nullptr);

    void setStringList(const QStringList& strings);
    State validate(QString& input, int& pos) const override;

private:
    QStringList m_strings;
};

#pragma once

#include "ResultsFactory.h"

// Reads the generic input template: an xlsx workbook with the typed responses of one plate.
class GenericInputFactory : public ResultsFactory
{
    Q_OBJECT

public:
    explicit GenericInputFactory(QObject* parent = nullptr);

    void extractResults(const QUrl& url) override;

public slots:
    // Reading is not interruptible.
    void cancel() override;
};

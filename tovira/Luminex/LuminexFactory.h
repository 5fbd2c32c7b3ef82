#pragma once

#include "ResultsFactory.h"

// Reads Luminex data: xPONENT batch exports (CSV) and Bio-Plex Manager exports (xls, xlsx).
class LuminexFactory : public ResultsFactory
{
    Q_OBJECT

public:
    explicit LuminexFactory(QObject* parent = nullptr);

    void extractResults(const QUrl& url) override;

public slots:
    // Reading is not interruptible.
    void cancel() override;
};

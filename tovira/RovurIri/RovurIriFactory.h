#pragma once

#include "ResultsFactory.h"

class CTest;
class OzdRawDataAnalyzer;

// Reader of the instrument's template (ozt), results (ozr) and raw data (ozd) files.
class RovurIriFactory : public ResultsFactory
{
    Q_OBJECT

public:
    explicit RovurIriFactory(QObject* parent = nullptr);
    ~RovurIriFactory() override;

    void extractResults(const QUrl& url) override;

    // Reads a template or results document; null when it cannot be read, expanded or parsed.
    QSharedPointer<CTest> readResultOrTemplateFile(const QUrl& url, bool isTemplate, bool plainXml);

public slots:
    void cancel() override;

private:
    void readRawDataFile(const QUrl& url);

    OzdRawDataAnalyzer* m_analyzer;
};

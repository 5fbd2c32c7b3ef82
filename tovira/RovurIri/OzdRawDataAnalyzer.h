#pragma once

#include "CFileWellResult.h"
#include "CRawDataBinaryFile.h"
#include "DetectedDefects.h"
#include "ExpandedCountsBudget.h"
#include "RovurIriLimits.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>

class CTest;
class Nimbro;

// Result of one well's extraction.
struct ResponseCalculation
{
    bool hadBins = false;
    // The extraction reported an error: every value keeps its start value.
    bool failed = false;
    double response = 0.0;
    DetectedDefects defects;
    double defectRatio = 0.0;
    double noise = 0.0;
    double scanTimeSeconds = 0.0;
    QMap<QString, double> statistics;
};

// One well's work item: runs on a pool thread, written into the test afterwards on the analysis thread.
class OzdResultProcessor
{
public:
    OzdResultProcessor(
        QSharedPointer<Nimbro> nimbro, const CFileWellResult& record, const QString& plateTypeName);
    // A record read without its bins, with its stored arrays: process() expands them on the pool
    // thread (the focus scan only to check that it expands, piece by piece).
    OzdResultProcessor(QSharedPointer<Nimbro> nimbro, const CFileWellResult& record,
        const CRawDataBinaryFile::StoredArrays& arrays, const QString& plateTypeName);

    // One well's extraction: bins moved in are worked on in their own storage, bins still shared
    // with the caller are copied when first written.
    ResponseCalculation computeResponseFromBins(QList<unsigned short> bins, int binWidthMicroSeconds) const;
    void process();
    void updateTestWithResult(QSharedPointer<CTest> test) const;

    // The bytes of expanded well-scan counts that process() will hold (with its stored arrays, what
    // they declare, at most the bound of one array).
    qint64 wellScanBytes() const;

    double response() const { return m_response; }
    QMap<QString, double> rawSignalValues() const { return m_rawSignalValues; }
    // A stored array did not expand: the file is damaged.
    bool fileError() const { return m_fileError; }

private:
    double m_response = 0.0;
    bool m_failed = false;
    bool m_fileError = false;
    CRawDataBinaryFile::StoredArrays m_arrays;
    QMap<QString, double> m_rawSignalValues;
    CFileWellResult m_record;
    QSharedPointer<Nimbro> m_nimbro;
    QString m_plateTypeName;
};

// Runs library Nimbro over every well record of a raw data file and writes the signal values into
// the test built from the file's template.
class OzdRawDataAnalyzer : public QObject
{
    Q_OBJECT

public:
    // Expanded well-scan counts held on the pool at once: one record of the largest size a record
    // may have. The peak of an analysis then does not grow with the number of long records, while
    // wells of ordinary length (a few hundred kilobytes) run on every pool thread.
    static constexpr qint64 countBytesInFlight = RovurIriLimits::maxCountArrayBytes;

    explicit OzdRawDataAnalyzer(QObject* parent = nullptr);
    ~OzdRawDataAnalyzer() override;

    QString statusText() const { return m_statusText; }

    static QString extractTemplateString(CRawDataBinaryFile& file);
    static QStringList plateTypes(const QStringList& headerLines);

public slots:
    void cancel() { m_cancelled.store(true); }
    bool loadRawDataIntoTemplate(QSharedPointer<CTest> testTemplate, CRawDataBinaryFile& rawDataFile);

signals:
    void progress(int processed, int total);
    void done(bool success);

private:
    int preScan(const CTest& test, CRawDataBinaryFile& file);
    bool recordLoop(QSharedPointer<CTest> test, CRawDataBinaryFile& file, int count);

    std::atomic_bool m_cancelled { false };
    QString m_statusText;
    // Wells of every batch take their expanded counts from it.
    ExpandedCountsBudget m_countsInFlight;
    // Batches run on a pool of their own: the analysis itself runs on the global pool, and
    // waiting there for work queued on the same pool could starve with one free thread.
    QThreadPool m_pool;
};

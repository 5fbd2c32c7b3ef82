/*
 * Turns a raw-data file into well responses in a test, in two passes. The pre-scan checks each
 * record's plate and well index against the test and counts the records; the record loop then
 * rewinds, reads them again in batches and lets pool threads expand and extract the wells side by
 * side. A processor keeps its results to itself until its batch has ended without cancel or
 * damage, and then the loop's own thread writes them into the test. Pool threads share the
 * extraction object, the cancel flag and the byte budget. Batches applied before a later failure
 * stay in the test.
 */
#include "OzdRawDataAnalyzer.h"

#include "AnalysisParams.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTestXmlReader.h"
#include "CUserConfigurationFile.h"
#include "Nimbro.h"
#include "QuillonExtractedDEEPs.h"
#include "RawSignalCharateristics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcOzd, "tovira.analysis.ozd")

constexpr int kBatchSize = 50;
// Time between two progress updates while a batch runs; the wait is cut short when the batch ends.
constexpr int kPollMilliseconds = 20;

QString fileErrorText(int status)
{
    return QGuiApplication::applicationDisplayName()
        + QStringLiteral(" encountered an error reading this OZD file. ")
        + QStringLiteral("The file may have been modified outside of the application, ")
        + QStringLiteral("or the data has been corrupted. Please try again with a different OZD File.\n\n")
        + QStringLiteral("Error Code: ") + QString::number(status);
}

// Every number 0 and the six statistics present with 0.
ResponseCalculation emptyCalculation()
{
    ResponseCalculation calc;
    // Filling in the keys beforehand gives an empty or failed well the same set of statistics as a
    // measured one.
    for (const char* name : { "SNR", "Avg Ph/RE", "Noise StdDev", "TP/sec", "Defect Bins", "Defect Score" })
        calc.statistics.insert(QString::fromLatin1(name), 0.0);
    return calc;
}

// NaN and infinities become 0, so a statistic that could not be computed does not spread into the
// stored values.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}
} // namespace

OzdResultProcessor::OzdResultProcessor(
    QSharedPointer<Nimbro> nimbro, const CFileWellResult& record, const QString& plateTypeName)
    : m_record(record)
    , m_nimbro(std::move(nimbro))
    , m_plateTypeName(plateTypeName)
{
}

// For a record whose counts are still in their stored form: process() expands them on the pool
// thread. The other constructor leaves the arrays empty, and process() then takes the bins
// straight from the record.
OzdResultProcessor::OzdResultProcessor(QSharedPointer<Nimbro> nimbro, const CFileWellResult& record,
    const CRawDataBinaryFile::StoredArrays& arrays, const QString& plateTypeName)
    : m_arrays(arrays)
    , m_record(record)
    , m_nimbro(std::move(nimbro))
    , m_plateTypeName(plateTypeName)
{
}

// Runs on several pool threads at once against the one shared extraction object; everything else
// it writes is local. Without bins it returns zeros with hadBins unset, which process() turns into
// a failed well.
ResponseCalculation OzdResultProcessor::computeResponseFromBins(
    QList<unsigned short> bins, int binWidthMicroSeconds) const
{
    ResponseCalculation calc = emptyCalculation();
    if (bins.isEmpty())
        return calc;
    // Bins handed over are gone after the call.
    const qsizetype binCount = bins.size();
    // Bin count times bin width, from microseconds to seconds: 200000 bins of 10 microseconds give
    // 2.0 seconds. It is set before the extraction so that a failed well still reports its scan
    // time.
    calc.scanTimeSeconds = double(binCount) * double(binWidthMicroSeconds) / 1000000.0;
    RawSignalCharateristics stats;
    QuillonExtractedDEEPs deeps;
    QList<unsigned short> cleaned;
    double stdNoise = 0.0;
    int analysisBinTime = 0;
    double signal = 0.0;
    QList<int> positions;
    const int result = m_nimbro->extractSignalRovurIriWellTS(std::move(bins), cleaned, calc.noise, stdNoise,
        analysisBinTime, signal, positions, calc.defects, deeps, stats);
    calc.hadBins = true;
    if (result != 0) {
        // After an error the outputs hold whatever the stages had written: none of it is the well's value.
        qCWarning(lcOzd) << "Signal extraction failed with code" << result << "for a well scan of" << binCount
                         << "bins";
        // Starts again from zeros and carries over just the scan time and the two flags.
        ResponseCalculation failed = emptyCalculation();
        failed.hadBins = true;
        failed.failed = true;
        failed.scanTimeSeconds = calc.scanTimeSeconds;
        return failed;
    }
    calc.response = deeps.detectedEvents;
    calc.statistics[QStringLiteral("SNR")] = finiteOrZero(stats.snr);
    calc.statistics[QStringLiteral("Avg Ph/RE")] = finiteOrZero(stats.photonsPerEvent);
    calc.statistics[QStringLiteral("Noise StdDev")] = finiteOrZero(stats.noiseStdDev);
    calc.statistics[QStringLiteral("TP/sec")] = finiteOrZero(stats.totalPhotonsPerSecond);
    calc.statistics[QStringLiteral("Defect Bins")] = finiteOrZero(stats.defectBins);
    calc.statistics[QStringLiteral("Defect Score")] = finiteOrZero(stats.defectScore);
    if (!deeps.eventPositions.isEmpty()) {
        // The ratio is taken only when events were found; otherwise the field keeps its initial
        // value.
        calc.defectRatio = stats.defectRatio;
        qCDebug(lcOzd) << "CurveFittingApi::computeResponse - defectRatio   " << calc.defectRatio;
    }
    return calc;
}

// The share of the byte budget this well needs: the expanded size of a stored scan, or two bytes
// for each bin already in the record, so 1000 bins count as 2000. It has to be asked before
// process(), which drops the stored arrays and gives the bins away.
qint64 OzdResultProcessor::wellScanBytes() const
{
    if (!m_arrays.wellScan.isEmpty())
        return CRawDataBinaryFile::expandedBytes(m_arrays.wellScan);
    return 2 * qint64(m_record.m_wellScanBins.size());
}

void OzdResultProcessor::process()
{
    if (!m_arrays.focus.isEmpty() || !m_arrays.wellScan.isEmpty()) {
        // The focus scan is not analysed: it only has to expand, which is found without keeping it.
        if (!CRawDataBinaryFile::expands(m_arrays.focus)
            || !CRawDataBinaryFile::expandBins(m_arrays.wellScan, &m_record.m_wellScanBins)) {
            // The file error is kept apart from an ordinary failed well: the record loop stops on
            // it and applies nothing of the batch, so the values left unset here never reach the
            // test.
            m_fileError = true;
            m_failed = true;
            return;
        }
        // Frees the stored form as soon as the bins exist, so that both are not held during the
        // extraction.
        m_arrays = CRawDataBinaryFile::StoredArrays();
    }
    // The bins go to the extraction, which works in their storage; a batch keeps only its results.
    const ResponseCalculation calc
        = computeResponseFromBins(std::move(m_record.m_wellScanBins), m_record.m_wellScanBinSizeMicroSeconds);
    m_response = calc.response;
    // An empty scan and a failed extraction both count as failed; the values below are still
    // filled in, with zeros for what was not measured.
    m_failed = !calc.hadBins || calc.failed;
    m_rawSignalValues = calc.statistics;
    m_rawSignalValues.insert(QStringLiteral("Response"), m_response);
    m_rawSignalValues.insert(QStringLiteral("Noise"), calc.noise);
    m_rawSignalValues.insert(QStringLiteral("Defects"), calc.defectRatio);
    m_rawSignalValues.insert(QStringLiteral("Scan Time (sec)"), calc.scanTimeSeconds);
    m_rawSignalValues.insert(QStringLiteral("Temp."), m_record.m_temperatureC);
    m_rawSignalValues.insert(QStringLiteral("Focus Inner"), m_record.m_innerFocusPeakMicroSteps);
    m_rawSignalValues.insert(QStringLiteral("Focus Outer"), m_record.m_outerFocusPeakMicroSteps);
    m_rawSignalValues.insert(QStringLiteral("Focus Peaks"), m_record.m_outerFocusPeakCounts);
    // An invalid time leaves the key out, so no made-up start time appears among the values.
    if (m_record.m_startTime.isValid())
        m_rawSignalValues.insert(
            QStringLiteral("Start Time"), double(m_record.m_startTime.toSecsSinceEpoch()));
    m_rawSignalValues.insert(QStringLiteral("Errors (Focus)"), m_record.m_numFocusFailures);
    m_rawSignalValues.insert(QStringLiteral("Errors (Well)"), m_record.m_numWellScanFailures);
    // The first operand is made a double so that the whole subtraction is done in floating point
    // and cannot wrap: 5 failures in total, 2 of focus and 1 of the well scan, leave 2.
    m_rawSignalValues.insert(QStringLiteral("Errors (Other)"),
        double(m_record.m_numTotalFailures) - m_record.m_numFocusFailures - m_record.m_numWellScanFailures);
    m_rawSignalValues.insert(QStringLiteral("Scan Mode"), m_record.m_isExtendedScan ? 1.0 : 0.0);
}

// Called by the record loop once the batch is finished, never from the pool, so the test is
// changed by one thread. The plate and well numbers are used without a check here because the
// pre-scan has refused any that do not fit the test.
void OzdResultProcessor::updateTestWithResult(QSharedPointer<CTest> test) const
{
    CPlates* plates = test->plates();
    const int plateId = plates->idAt(m_record.m_plateNumber);
    const CWellLocation well = plates->byId(plateId)->wellLocationAt(m_record.m_wellNumber);
    qCDebug(lcOzd) << m_record.m_plateNumber << m_record.m_wellNumber << well.toString() << m_response;
    plates->setResponse(plateId, well, m_response, -1);
    plates->setRawSignalValues(plateId, well, m_rawSignalValues, -1);
    // A well without a value is marked failed like an empty scan, never left looking measured.
    plates->setRunStatus(plateId, well, m_failed ? 2 : 1);
    if (m_failed) {
        plates->setOutlier(plateId, well, true, -1);
        plates->setOutlierReason(plateId, well, QStringLiteral("Wellscan Failed"), -1);
    }
    plates->setPlateType(plateId, m_plateTypeName);
}

OzdRawDataAnalyzer::OzdRawDataAnalyzer(QObject* parent)
    : QObject(parent)
    , m_countsInFlight(countBytesInFlight)
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

OzdRawDataAnalyzer::~OzdRawDataAnalyzer()
{
    // Pool tasks use this object's cancel flag and byte budget, so none may still run when the
    // members are destroyed.
    m_pool.waitForDone();
}

QString OzdRawDataAnalyzer::extractTemplateString(CRawDataBinaryFile& file)
{
    if (!file.isOpen()) {
        qCWarning(lcOzd) << "Tried to extract template string before calling Open()!";
        return QString();
    }
    QStringList lines;
    file.headerLines(lines);
    for (const QString& line : std::as_const(lines)) {
        // Cuts at the first colon only, so a value with colons of its own stays whole: "Template:
        // a:b" gives "a:b". The first matching line wins.
        if (line.startsWith(QLatin1String("Template:")))
            return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
    }
    return QString();
}

// Gives the names in file order, since records refer to them by index: "PlateTypes: A;B" gives A
// at 0 and B at 1. Without such a line the list is empty and the record loop uses "Unknown".
QStringList OzdRawDataAnalyzer::plateTypes(const QStringList& headerLines)
{
    for (const QString& line : headerLines) {
        if (line.startsWith(QLatin1String("PlateTypes: ")))
            return line.split(QLatin1Char(':')).value(1).trimmed().split(QLatin1Char(';'));
    }
    return QStringList();
}

// Checks the whole file before the test is touched, so a file that does not fit the template is
// refused with the test unchanged. A file without records passes with a count of 0.
bool OzdRawDataAnalyzer::loadRawDataIntoTemplate(
    QSharedPointer<CTest> testTemplate, CRawDataBinaryFile& rawDataFile)
{
    m_cancelled.store(false);
    m_statusText.clear();
    const int count = preScan(*testTemplate, rawDataFile);
    if (count < 0)
        return false;
    // The pre-scan ends its loop in the same way at the end of the file and at a read error; the
    // file's last status tells them apart, and running past the end is the normal finish.
    const int status = rawDataFile.lastError();
    qCInfo(lcOzd) << "OZD Last File Error:" << status;
    if (status != CRawDataBinaryFile::Success && status != CRawDataBinaryFile::ReadPastEnd) {
        m_statusText = fileErrorText(status);
        return false;
    }
    return recordLoop(testTemplate, rawDataFile, count);
}

// Returns the number of records, or -1 when cancelled or refused; a refusal also sets the status
// text. It leaves the file read through, so the record loop has to rewind it.
int OzdRawDataAnalyzer::preScan(const CTest& test, CRawDataBinaryFile& file)
{
    const CPlates* plates = test.plates();
    QStringList texts;
    CFileWellResult record;
    int count = 0;
    while (true) {
        if (m_cancelled.load())
            return -1;
        // Only the indices are needed here: the count arrays are expanded once, by the record loop.
        if (!file.scanNextRecord(texts, record))
            break;
        // Negative indices come only from damaged files; they are refused like any damage.
        if (record.m_plateNumber < 0 || record.m_wellNumber < 0) {
            m_statusText = fileErrorText(CRawDataBinaryFile::CorruptRecord);
            return -1;
        }
        if (record.m_plateNumber >= plates->count()) {
            // Indices count from 0, so index 2 in a template of two plates is reported as "3 or
            // more plates". The sum is made in 64 bits so that the largest index cannot overflow.
            m_statusText = QStringLiteral("This OZD file contains ")
                + QString::number(qint64(record.m_plateNumber) + 1)
                + QStringLiteral(" or more plates, but the selected template only has ")
                + QString::number(plates->count())
                + QStringLiteral(". Please edit the template to add additional plates, or select a different "
                                 "template file");
            return -1;
        }
        const CPlateData* plate = plates->at(record.m_plateNumber);
        if (record.m_wellNumber >= plate->wellCount()) {
            m_statusText = QStringLiteral("Tried to load data from a 384 well plate into plate \"")
                + plate->name()
                + QStringLiteral(
                    "\", which has 96 wells. Please ensure that the plate sizes in the template file match "
                    "the plate sizes in the data set and try again.");
            return -1;
        }
        // The total is not known until the scan ends, hence 0 of 0.
        emit progress(0, 0);
        // Lets waiting events run between records, so a cancel among them is seen at the top of
        // the next pass.
        QCoreApplication::processEvents();
        ++count;
    }
    return count;
}

bool OzdRawDataAnalyzer::recordLoop(QSharedPointer<CTest> test, CRawDataBinaryFile& file, int count)
{
    m_cancelled.store(false);
    QStringList lines;
    file.headerLines(lines);
    // The version line goes into a copy, leaving the file's own lines for the plate types.
    QStringList applied = lines;
    applied.append(QStringLiteral("AnalysisVersion: ") + QCoreApplication::applicationVersion());
    CTestXmlReader::applyHeaderLines(applied, *test);
    const QStringList typeNames = plateTypes(lines);

    auto nimbro = QSharedPointer<Nimbro>::create();
    AnalysisParams params;
    const QString configPath = test->instrumentConfiguration()
        ? test->instrumentConfiguration()->algorithmConfigFileLocation()
        : QString();
    const bool logging = test->userConfiguration() && test->userConfiguration()->enableNimbroLogFile();
    if (!nimbro->initialize(configPath, &params, logging))
        return false;
    // The bin times are set after initialize(), which was given these parameters, and the update
    // call then makes the extraction take them up. Both come before any well runs.
    params.AcqBinTime = 10;
    params.AnalysisBinTime = 10;
    nimbro->updateAnalysisParameters();

    emit progress(0, count);
    // The pre-scan has already read through the records; without this the loop would find none.
    file.rewind();
    int processed = 0;
    int read = 0;
    bool result = true;
    QList<OzdResultProcessor> batch;
    batch.reserve(kBatchSize);
    QStringList texts;
    CFileWellResult record;
    CRawDataBinaryFile::StoredArrays arrays;
    // Records are read here with their arrays still compressed; the pool threads expand them.
    while (read < count && file.scanNextRecord(texts, record, &arrays)) {
        ++read;
        qCInfo(lcOzd) << "got result " << record.debugText();
        // An index outside the header's list gives a placeholder name instead of failing the
        // record.
        const QString typeName = record.m_plateTypeIndex >= 0 && record.m_plateTypeIndex < typeNames.size()
            ? typeNames.at(record.m_plateTypeIndex)
            : QStringLiteral("Unknown");
        batch.append(OzdResultProcessor(nimbro, record, arrays, typeName));
        // A batch runs when it is full or holds the last expected record: 120 records run as 50,
        // 50 and 20.
        if (batch.size() == kBatchSize || read == count) {
            // The map works on the processors in place, so the batch must not be changed or
            // destroyed until the future has finished.
            QFuture<void> future = QtConcurrent::map(&m_pool, batch, [this](OzdResultProcessor& item) {
                // Kept in a variable because the same amount has to be given back after process(),
                // when the item would report another size.
                const qint64 bytes = item.wellScanBytes();
                // A cancelled batch is not applied: a well still waiting for its turn is left out.
                if (!m_countsInFlight.acquire(bytes, &m_cancelled))
                    return;
                item.process();
                m_countsInFlight.release(bytes);
            });
            while (!future.isFinished()) {
                if (!m_cancelled.load())
                    emit progress(processed + future.progressValue(), count);
                else if (!future.isCanceled())
                    future.cancel();
                QCoreApplication::processEvents();
                // Sleep in short slices so a finished batch is taken up at once, not a whole poll later.
                for (int slept = 0; slept < kPollMilliseconds && !future.isFinished(); ++slept)
                    QThread::msleep(1);
            }
            future.waitForFinished();
            // Looked at once the batch is done: a cancel that came after the last poll may still have
            // kept a waiting well from running.
            if (m_cancelled.load()) {
                m_statusText = QStringLiteral("Cancelled");
                result = false;
                break;
            }
            // Looked for before anything is applied, so one damaged record keeps its whole batch
            // out of the test.
            const bool damaged = std::any_of(batch.cbegin(), batch.cend(),
                [](const OzdResultProcessor& item) { return item.fileError(); });
            if (damaged) {
                m_statusText = fileErrorText(CRawDataBinaryFile::CorruptRecord);
                result = false;
                break;
            }
            for (const OzdResultProcessor& item : std::as_const(batch))
                item.updateTestWithResult(test);
            // Counts applied records, while the other counter counts records read. If the file
            // ends after 70 of 120, the last 20 read never run and this stays at 50, which the
            // check after the loop reports.
            processed += int(batch.size());
            emit progress(processed, count);
            batch.clear();
        }
        QCoreApplication::processEvents();
    }
    // Fewer records than the pre-scan counted: the file changed or broke underneath, and the wells
    // not read would otherwise be missing without a word.
    if (result && processed < count) {
        const int status = file.lastError();
        // A status that only says the file ended would not explain the shortfall, so it is
        // reported as a corrupt record; a real read error keeps its own code.
        m_statusText
            = fileErrorText(status == CRawDataBinaryFile::Success || status == CRawDataBinaryFile::ReadPastEnd
                    ? int(CRawDataBinaryFile::CorruptRecord)
                    : status);
        result = false;
    }
    qCInfo(lcOzd) << "Done reading OZD file";
    // Sent after success, cancel, damage and shortfall alike, with the status text already set for
    // the failures.
    emit done(result);
    return result;
}

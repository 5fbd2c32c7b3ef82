/*
 * Turns a URL into a CTest, choosing the path by file suffix. Template and results documents are
 * parsed straight into a test, while a raw data file first yields its embedded template, which is
 * parsed and then filled in by the analyzer. The outcome travels in m_test and m_message: a null
 * m_test means failure, and the message may stay empty even then.
 */
#include "RovurIriFactory.h"

#include "CAnalytes.h"
#include "CRawDataBinaryFile.h"
#include "CRawDataFileUrlWrapper.h"
#include "CTest.h"
#include "CTestXmlReader.h"
#include "OzdRawDataAnalyzer.h"
#include "RovurIriLimits.h"
#include "SecurityPolicy.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcRovurIri, "tovira.rovuriri")

QString refusedText(const QString& reason)
{
    return QStringLiteral("This file was not opened: %1.").arg(reason);
}

QString fileTooLargeText(qint64 bytes)
{
    return refusedText(QStringLiteral("it holds %1 bytes, more than the %2 of an instrument file")
                           .arg(bytes)
                           .arg(RovurIriLimits::maxDocumentFileBytes));
}

void addDefaultAnalyte(CTest& test)
{
    const int id = test.analytes()->add(QStringLiteral("Analyte 1"));
    test.analytes()->setOriginalName(id, QStringLiteral("Analyte 1"));
}
} // namespace

// The analyzer is a child of the factory, so QObject deletes it and the defaulted destructor has
// nothing to free.
RovurIriFactory::RovurIriFactory(QObject* parent)
    : ResultsFactory(parent)
    , m_analyzer(new OzdRawDataAnalyzer(this))
{
}

RovurIriFactory::~RovurIriFactory() = default;

void RovurIriFactory::cancel()
{
    m_analyzer->cancel();
    m_cancelled.store(true);
}

void RovurIriFactory::extractResults(const QUrl& url)
{
    // Drops what an earlier call left, so that each early return below ends with a null test and
    // not a stale one.
    m_cancelled.store(false);
    m_test.reset();
    m_message.clear();
    if (url.isEmpty())
        return;
    // Lower-casing lets "OZD" match as well; any other suffix leaves m_test null without a
    // message.
    const QString suffix = QFileInfo(url.fileName()).suffix().toLower();
    if (suffix == QLatin1String("ozt"))
        m_test = readResultOrTemplateFile(url, true, false);
    else if (suffix == QLatin1String("ozr"))
        m_test = readResultOrTemplateFile(url, false, false);
    else if (suffix == QLatin1String("ozd"))
        readRawDataFile(url);
    if (!m_test)
        return;
    m_test->setDataType(QStringLiteral("RovurIRI"));
    m_test->setSourceFileName(url.isLocalFile() ? url.toLocalFile() : url.toString());
}

QSharedPointer<CTest> RovurIriFactory::readResultOrTemplateFile(
    const QUrl& url, bool isTemplate, bool plainXml)
{
    if (url.isEmpty())
        return {};
    qCInfo(lcRovurIri) << "Opening file " << url;
    // Refuse an oversized local file before the policy reads it whole.
    const qint64 localSize = url.isLocalFile() ? QFileInfo(url.toLocalFile()).size() : 0;
    // The limit works out at 4,296,278,157 bytes, and a file of exactly that size passes. A URL
    // that is not local counts as 0 here and is left to the check after reading.
    if (localSize > RovurIriLimits::maxDocumentFileBytes) {
        m_message = fileTooLargeText(localSize);
        qCCritical(lcRovurIri) << "Could not load test from file " << url << m_message;
        return {};
    }
    const QByteArray bytes = m_securityPolicy->readFile(url);
    // Catches remote documents, and a local file that grew after its size was taken.
    if (bytes.size() > RovurIriLimits::maxDocumentFileBytes) {
        m_message = fileTooLargeText(bytes.size());
        qCCritical(lcRovurIri) << "Could not load test from file " << url << m_message;
        return {};
    }
    CTestXmlByteArrayReader reader(bytes, plainXml);
    auto test = QSharedPointer<CTest>::create(
        m_securityPolicy, m_instrumentConfiguration, m_userConfiguration, isTemplate);
    addDefaultAnalyte(*test);
    if (!reader.read(*test)) {
        // A document past one of the format's bounds says which; a damaged one gets the usual text.
        if (!reader.refusalText().isEmpty())
            m_message = refusedText(reader.refusalText());
        qCCritical(lcRovurIri) << "Could not load test from file " << url << reader.errorText();
        return {};
    }
    test->setUrl(QUrl());
    test->setFileName(QString());
    return test;
}

void RovurIriFactory::readRawDataFile(const QUrl& url)
{
    CRawDataFileUrlWrapper wrapper(url, m_securityPolicy);
    CRawDataBinaryFile file;
    if (!wrapper.open(file))
        return;
    const QString templateText = OzdRawDataAnalyzer::extractTemplateString(file);
    if (templateText.isEmpty()) {
        file.close();
        return;
    }
    // The test is built directly in m_test, so every failure from here on must reset it, or
    // extractResults() would take a half-filled test for a result.
    m_test = QSharedPointer<CTest>::create(
        m_securityPolicy, m_instrumentConfiguration, m_userConfiguration, false);
    CTestXmlStringReader reader(templateText);
    addDefaultAnalyte(*m_test);
    // A template that does not parse whole is refused rather than analysed half-built.
    if (!reader.read(*m_test)) {
        if (!reader.refusalText().isEmpty())
            m_message = refusedText(reader.refusalText());
        qCCritical(lcRovurIri) << "Could not load test from file " << url << reader.errorText();
        m_test.reset();
        file.close();
        return;
    }
    // A direct connection passes progress on at once in the emitting thread, with no event loop
    // needed. The analyzer outlives this call, so without the disconnect below a second raw data
    // file would report each step twice.
    const QMetaObject::Connection connection = connect(
        m_analyzer, &OzdRawDataAnalyzer::progress, this, &ResultsFactory::progress, Qt::DirectConnection);
    const bool ok = m_analyzer->loadRawDataIntoTemplate(m_test, file);
    disconnect(connection);
    // Taken on success too, so a finished analysis can also carry a text.
    m_message = m_analyzer->statusText();
    if (!ok)
        m_test.reset();
    file.close();
}

/*
 * Picks the reader for a Luminex export by its URL's suffix, csv for xPONENT and xls or xlsx for
 * Bio-Plex, and has it fill a fresh test, which becomes the factory's result only when the load
 * succeeds.
 */
#include "LuminexFactory.h"

#include "BioPlexExcelReader.h"
#include "CTest.h"
#include "SecurityPolicy.h"
#include "XPonentCsvReader.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>

LuminexFactory::LuminexFactory(QObject* parent)
    : ResultsFactory(parent)
{
}

void LuminexFactory::cancel() { }

void LuminexFactory::extractResults(const QUrl& url)
{
    m_test.reset();
    m_message.clear();
    m_warning.clear();
    if (url.isEmpty())
        return;
    const QString suffix = QFileInfo(url.fileName(QUrl::FullyDecoded)).suffix().toLower();

    auto test = QSharedPointer<CTest>::create(
        m_securityPolicy, m_instrumentConfiguration, m_userConfiguration, false);
    test->setDataType(QStringLiteral("Luminex"));
    // An export too large to parse is refused before it is read into memory.
    if (suffix == QLatin1String("csv") && url.isLocalFile()
        && QFileInfo(url.toLocalFile()).size() > XPonentCsvReader::maxFileSize) {
        m_message = XPonentCsvReader::tooLargeText();
        qWarning() << qPrintable(m_message);
        return;
    }
    // A CSV whose URL is not local arrives here unmeasured; XPonentCsvReader::load() then refuses
    // it by the same bound.
    QByteArray data = m_securityPolicy->readFile(url);

    bool loaded = false;
    if (suffix == QLatin1String("csv")) {
        qInfo() << qPrintable(QStringLiteral("Reading CSV file ") + url.toString());
        // Moved, because the reader drops unread sections in place only while nothing else shares
        // the bytes.
        XPonentCsvReader reader(std::move(data));
        loaded = reader.load(*test);
        m_message = reader.errorText();
        m_warning = reader.warningText();
    } else if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx")) {
        BioPlexExcelReader reader(std::move(data), suffix == QLatin1String("xlsx"));
        loaded = reader.load(*test);
        m_message = reader.errorText();
    } else {
        return;
    }
    // The CSV reader can fail with the test half filled, so that test is dropped here and m_test
    // stays null.
    if (!loaded)
        return;

    test->setFileName(QString());
    test->setUrl(QUrl());
    test->setSourceFileName(url.toString(QUrl::PreferLocalFile));
    test->setAnalysisVersion(
        QGuiApplication::applicationDisplayName() + QLatin1Char(' ') + QGuiApplication::applicationVersion());
    m_test = test;
}

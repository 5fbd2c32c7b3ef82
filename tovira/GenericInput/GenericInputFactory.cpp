/*
 * Turns an xlsx workbook at a URL into a test: the bytes come through the security policy, the
 * reader fills a fresh test, and only a successful load makes it the factory's result.
 */
#include "GenericInputFactory.h"

#include "CTest.h"
#include "GenericInputExcelReader.h"
#include "SecurityPolicy.h"

#include <QDebug>
#include <QFileInfo>

GenericInputFactory::GenericInputFactory(QObject* parent)
    : ResultsFactory(parent)
{
}

void GenericInputFactory::cancel() { }

void GenericInputFactory::extractResults(const QUrl& url)
{
    m_test.reset();
    // The suffix is compared in lower case, so "Plate.XLSX" is read; for any other suffix m_test
    // stays null.
    if (url.isEmpty()
        || QFileInfo(url.fileName(QUrl::FullyDecoded)).suffix().toLower() != QLatin1String("xlsx"))
        return;
    qInfo() << qPrintable(QStringLiteral("Reading file ") + url.toString());

    auto test = QSharedPointer<CTest>::create(
        m_securityPolicy, m_instrumentConfiguration, m_userConfiguration, false);
    GenericInputExcelReader reader(m_securityPolicy->readFile(url));
    const bool loaded = reader.load(*test);
    m_message = reader.errorText();
    if (!loaded)
        return;

    test->setFileName(QString());
    test->setUrl(QUrl());
    test->setSourceFileName(url.toString(QUrl::PreferLocalFile));
    test->setDataType(QStringLiteral("Generic"));
    m_test = test;
}

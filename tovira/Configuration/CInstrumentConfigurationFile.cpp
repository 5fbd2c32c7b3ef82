/*
 * Moves the installation's settings between member variables and the system-wide INI file. The
 * constructor works out defaults from the program's folder and the working folder, and a load then
 * replaces those the file has a key for. Storing covers fewer keys than reading, so some entries
 * are taken from the file but not put back.
 */
#include "CInstrumentConfigurationFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>

namespace {

const QString algorithmConfigName = QStringLiteral("alg_config.json");

// Accepts a run order as a number or as an enumerator name: "1" and "OrderWellId" both give
// OrderWellId. Text that is neither, an empty text, or a number without an enumerator, such as
// "7", gives OrderRaster.
CInstrumentConfigurationFile::RunOrder runOrderFrom(const QVariant& stored)
{
    const QMetaEnum meta = QMetaEnum::fromType<CInstrumentConfigurationFile::RunOrder>();
    const QString text = stored.toString();
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok)
        value = meta.keyToValue(text.toLatin1().constData(), &ok);
    if (!ok || !meta.valueToKey(value))
        return CInstrumentConfigurationFile::OrderRaster;
    return CInstrumentConfigurationFile::RunOrder(value);
}

} // namespace

CInstrumentConfigurationFile::CInstrumentConfigurationFile(QObject* parent)
    : CConfigurationFile(parent, QCoreApplication::applicationName(), QSettings::SystemScope)
    , m_serverLocation(QCoreApplication::applicationDirPath() + QStringLiteral("/VantroServer.exe"))
    , m_focusAndWellScanConfigFileLocation(QDir::currentPath())
{
    m_algorithmConfigFileLocation = findAlgorithmConfigFile(QCoreApplication::applicationDirPath());
}

QString CInstrumentConfigurationFile::findAlgorithmConfigFile(const QString& applicationDir)
{
    const QString candidate = applicationDir + QLatin1Char('/') + algorithmConfigName;
    // isFile() also turns down a folder that happens to have this name.
    if (QFileInfo(candidate).isFile())
        return candidate;
    qDebug().noquote() << QStringLiteral("No alg_config.json in local directory, using file at ");
    return QString();
}

// Each current member value serves as the default, so a missing key leaves that setting as it was,
// whether it came from the constructor or a setter.
void CInstrumentConfigurationFile::readConfigurationSettings()
{
    QSettings* s = settings();
    m_serverLocation = s->value(QStringLiteral("ServerLocation"), m_serverLocation).toString();
    m_algorithmConfigFileLocation
        = s->value(QStringLiteral("AlgorithmConfigFileLocation"), m_algorithmConfigFileLocation).toString();
    m_instrumentExists = s->value(QStringLiteral("InstrumentExists"), m_instrumentExists).toString();
    m_logMessagesToFile = s->value(QStringLiteral("LogMessagesToFile"), m_logMessagesToFile).toString();
    m_focusAndWellScanConfigFileLocation
        = s->value(QStringLiteral("FocusAndWellScanConfigFileLocation"), m_focusAndWellScanConfigFileLocation)
              .toString();
    m_writeQuadrantFiles = s->value(QStringLiteral("WriteQuadrantFiles"), m_writeQuadrantFiles).toBool();
    m_quadrantFileType = s->value(QStringLiteral("QuadrantFileType"), m_quadrantFileType).toString();
    m_allow96WellPlate = s->value(QStringLiteral("Allow96WellPlate"), m_allow96WellPlate).toBool();
    // A missing key passes the current order through as its number, so it stays OrderWellId by
    // default; only an unreadable value falls back to OrderRaster.
    m_runOrderType = runOrderFrom(s->value(QStringLiteral("RunOrderType"), int(m_runOrderType)));
    m_logFilterRules = s->value(QStringLiteral("LogFilterRules"), m_logFilterRules).toString();
    m_pdfHideFlags = s->value(QStringLiteral("PdfHideFlags"), m_pdfHideFlags).toBool();
}

// ServerLocation, AlgorithmConfigFileLocation and Allow96WellPlate are not stored, so their
// entries in the file stay as they are.
void CInstrumentConfigurationFile::storeConfigurationSettings()
{
    QSettings* s = settings();
    s->setValue(QStringLiteral("InstrumentExists"), m_instrumentExists);
    s->setValue(QStringLiteral("LogMessagesToFile"), m_logMessagesToFile);
    s->setValue(QStringLiteral("FocusAndWellScanConfigFileLocation"), m_focusAndWellScanConfigFileLocation);
    s->setValue(QStringLiteral("WriteQuadrantFiles"), m_writeQuadrantFiles);
    s->setValue(QStringLiteral("QuadrantFileType"), m_quadrantFileType);
    s->setValue(QStringLiteral("RunOrderType"), int(m_runOrderType));
    s->setValue(QStringLiteral("LogFilterRules"), m_logFilterRules);
    s->setValue(QStringLiteral("PdfHideFlags"), m_pdfHideFlags);
}

/*
 * Keeps the installation-wide settings in memory between a load and a write. Construction only
 * sets defaults; loadSettings() of the base class brings in the file through the two overrides,
 * and writeSettings() stores and flushes. The setters change memory alone and emit no signal, so
 * code that already took a value has to ask again.
 */
#pragma once

#include "CConfigurationFile.h"

// The installation's configuration (system scope).
class CInstrumentConfigurationFile : public CConfigurationFile
{
    Q_OBJECT

public:
    // The order is stored as its number, so existing numbers must keep their meaning; Q_ENUM lets
    // the reader accept the names too.
    enum RunOrder { OrderRaster = 0, OrderWellId = 1 };
    Q_ENUM(RunOrder)

    explicit CInstrumentConfigurationFile(QObject* parent = nullptr);

    // The algorithm configuration beside the program, or an empty path when there is none.
    // Nothing relative to the working folder is considered: an installation that keeps the
    // file elsewhere names it under AlgorithmConfigFileLocation.
    static QString findAlgorithmConfigFile(const QString& applicationDir);

    QString serverLocation() const { return m_serverLocation; }
    QString algorithmConfigFileLocation() const { return m_algorithmConfigFileLocation; }
    QString focusAndWellScanConfigFileLocation() const { return m_focusAndWellScanConfigFileLocation; }
    // Kept as text, not as a bool, so a caller has to compare or convert it.
    QString instrumentExists() const { return m_instrumentExists; }
    QString logMessagesToFile() const { return m_logMessagesToFile; }
    QString logFilterRules() const { return m_logFilterRules; }
    bool writeQuadrantFiles() const { return m_writeQuadrantFiles; }
    QString quadrantFileType() const { return m_quadrantFileType; }
    bool allow96WellPlate() const { return m_allow96WellPlate; }
    RunOrder runOrderType() const { return m_runOrderType; }
    bool pdfHideFlags() const { return m_pdfHideFlags; }

    // Lasts only as long as this object, since the store step does not write the server location.
    void setServerLocation(const QString& location) { m_serverLocation = location; }
    void setAlgorithmConfigFileLocation(const QString& location) { m_algorithmConfigFileLocation = location; }
    void setFocusAndWellScanConfigFileLocation(const QString& location)
    {
        m_focusAndWellScanConfigFileLocation = location;
    }
    void setInstrumentExists(const QString& exists) { m_instrumentExists = exists; }
    void setLogMessagesToFile(const QString& log) { m_logMessagesToFile = log; }
    void setWriteQuadrantFiles(bool write) { m_writeQuadrantFiles = write; }
    void setQuadrantFileType(const QString& type) { m_quadrantFileType = type; }
    void setAllow96WellPlate(bool allow) { m_allow96WellPlate = allow; }
    void setRunOrderType(RunOrder order) { m_runOrderType = order; }
    void setPdfHideFlags(bool hide) { m_pdfHideFlags = hide; }

    void readConfigurationSettings() override;
    void storeConfigurationSettings() override;

private:
    QString m_serverLocation;
    // Empty when no file lies beside the program and the settings name none.
    QString m_algorithmConfigFileLocation;
    // Starts as the working folder at construction time.
    QString m_focusAndWellScanConfigFileLocation;
    QString m_instrumentExists = QStringLiteral("false");
    QString m_logMessagesToFile = QStringLiteral("true");
    // In Qt's filter syntax this turns off debug messages for all categories. There is no setter,
    // so only the settings file changes it.
    QString m_logFilterRules = QStringLiteral("*.debug=false");
    bool m_writeQuadrantFiles = false;
    QString m_quadrantFileType = QStringLiteral("txt");
    bool m_allow96WellPlate = false;
    // The default for a missing key, which differs from the OrderRaster used for an unreadable
    // one.
    RunOrder m_runOrderType = OrderWellId;
    bool m_pdfHideFlags = false;
};

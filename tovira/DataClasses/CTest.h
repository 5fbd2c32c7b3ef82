#pragma once

#include "AuditTrailEntry.h"
#include "MetadataField.h"
#include "NumberFormatter.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class CAnalytes;
class CExperiments;
class CInstrumentConfigurationFile;
class CPlates;
class CUserConfigurationFile;
class CurveFittingApi;
class QAuditTrail;
class QThread;
class QUndoCommand;
class QUndoStack;
class SecurityPolicy;

// Outcome of the automatic flag rules for one value.
struct AutoFlagResult
{
    bool flagged = false;
    QString text;
};

// One open test: its managers, undo stack, audit trail and curve-fitting bridge, the run's header
// information and the display rules of its data type. Held by shared pointers.
class CTest : public QObject
{
    Q_OBJECT

public:
    static constexpr int undoLimit = 100;

    explicit CTest(QSharedPointer<SecurityPolicy> policy = {},
        QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration = {},
        QSharedPointer<CUserConfigurationFile> userConfiguration = {}, bool isTemplate = true);
    ~CTest() override;

    // The one gate of every edit. Takes ownership; a null command (an edit that would change
    // nothing), a container without edits, a command of which any part fails its own check or is
    // not granted by the security policy is deleted unrun and false is returned.
    bool executeCommand(QUndoCommand* command);

    // Moves the test and every object it owns to thread: the managers with their registries, the
    // undo stack, the audit trail, and the configurations and policy that live on the calling
    // thread (those the test or its reader made there). Call on the thread the test lives on.
    void moveToThreadWithParts(QThread* thread);

    bool isModified() const;
    void setModified(bool modified);

    QString dataType() const { return m_dataType; }
    void setDataType(const QString& dataType);
    void reloadDisplayRules();
    NumberFormatter numberFormatter() const { return m_numberFormatter; }
    QString responseLabel() const { return m_responseLabel; }

    AutoFlagResult autoFlag(double value, const QString& parameterName) const;
    bool hasAutoFlagRule(const QString& parameterName) const;
    QStringList unusedStandardGroups(int experimentId) const;
    bool hasExternalStandardReferences() const;
    QStringList rawSignalNames() const;
    void addAuditTrailEntry(const AuditTrailEntry& entry);

    QString instrumentVersion() const { return m_instrumentVersion; }
    void setInstrumentVersion(const QString& version) { m_instrumentVersion = version; }
    QString analysisVersion() const { return m_analysisVersion; }
    void setAnalysisVersion(const QString& version) { m_analysisVersion = version; }
    QString novraxResults() const { return m_novraxResults; }
    void setNovraxResults(const QString& results) { m_novraxResults = results; }
    QStringList headerEntries() const { return m_headerEntries; }
    void setHeaderEntries(const QStringList& entries) { m_headerEntries = entries; }
    QList<MetadataField> metadata() const { return m_metadata; }
    void setMetadata(const QList<MetadataField>& metadata) { m_metadata = metadata; }
    QString sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const QString& name) { m_sourceFileName = name; }
    QDateTime executedOn() const { return m_executedOn; }
    void setExecutedOn(const QDateTime& time) { m_executedOn = time; }
    QString executedBy() const { return m_executedBy; }
    void setExecutedBy(const QString& user) { m_executedBy = user; }
    QString instrumentSerialNumber() const { return m_instrumentSerialNumber; }
    void setInstrumentSerialNumber(const QString& number) { m_instrumentSerialNumber = number; }
    QString originalTemplateFilename() const { return m_originalTemplateFilename; }
    void setOriginalTemplateFilename(const QString& name) { m_originalTemplateFilename = name; }
    bool isTemplate() const { return m_isTemplate; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QString description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }
    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }
    bool isSecure() const { return m_secure; }
    void setSecure(bool secure) { m_secure = secure; }

    CExperiments* experiments() const { return m_experiments; }
    CPlates* plates() const { return m_plates; }
    CAnalytes* analytes() const { return m_analytes; }
    QUndoStack* undoStack() const { return m_undoStack; }
    QAuditTrail* auditTrail() const { return m_auditTrail; }
    QSharedPointer<CurveFittingApi> curveFittingApi() const { return m_curveFittingApi; }
    QSharedPointer<CUserConfigurationFile> userConfiguration() const { return m_userConfiguration; }
    QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration() const
    {
        return m_instrumentConfiguration;
    }
    QSharedPointer<SecurityPolicy> securityPolicy() const { return m_securityPolicy; }

    // True when the file was written. askForName: always show the save dialog; asResults: with the
    // well results (else a template); asCopy: leave the test's file name, URL and modified state.
    bool writeToFile(bool askForName, bool asResults, bool asCopy);
    // After a save that failed (not one whose dialog was cancelled): the file it meant to write and
    // the reason the system gave. Both are empty after a save that succeeded or was cancelled.
    QUrl failedSaveTarget() const { return m_failedSaveTarget; }
    QString saveError() const { return m_saveError; }

public slots:
    bool save();
    bool saveAsTemplate();
    bool saveAs();

signals:
    void wasChanged();
    void wasSaved(QString fileName);
    void auditTrailChanged();
    void displayRulesChanged();

private slots:
    void analytePrecisionChanged(int analyteId, int precision);

private:
    void onAnalysisParametersChanged();

    QString m_instrumentVersion;
    QString m_analysisVersion;
    QString m_novraxResults;
    QStringList m_headerEntries;
    QList<MetadataField> m_metadata;
    QString m_sourceFileName;
    QDateTime m_executedOn;
    QString m_executedBy;
    QString m_instrumentSerialNumber;
    QString m_originalTemplateFilename;
    bool m_isTemplate;
    CExperiments* m_experiments = nullptr;
    CPlates* m_plates = nullptr;
    CAnalytes* m_analytes = nullptr;
    QString m_fileName;
    QString m_description;
    QUrl m_url;
    QSharedPointer<CurveFittingApi> m_curveFittingApi;
    QSharedPointer<CUserConfigurationFile> m_userConfiguration;
    QSharedPointer<CInstrumentConfigurationFile> m_instrumentConfiguration;
    QUndoStack* m_undoStack = nullptr;
    bool m_secure = false;
    QAuditTrail* m_auditTrail = nullptr;
    QSharedPointer<SecurityPolicy> m_securityPolicy;
    QString m_dataType = QStringLiteral("Generic");
    NumberFormatter m_numberFormatter;
    QString m_responseLabel = QStringLiteral("Response");
    QUrl m_failedSaveTarget;
    QString m_saveError;
};

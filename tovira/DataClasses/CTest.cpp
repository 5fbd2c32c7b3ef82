/*
 * Builds a test's managers around one undo stack, audit trail, security policy and pair of
 * configurations, and connects them by signals. Edits enter through executeCommand, which checks a
 * command before the undo stack runs it. Changes of the configuration or of analyte precision
 * arrive through slots, which update the fitting parameters or the number formatter before passing
 * the news on. The remaining methods answer queries by combining what plates, analytes,
 * experiments and flag rules hold.
 */
#include "CTest.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CPlates.h"
#include "CUserConfigurationFile.h"
#include "CommandPermission.h"
#include "CurveFittingApi.h"
#include "Fallible.h"
#include "QAuditTrail.h"
#include "QCompositeCommand.h"

#include <QDebug>
#include <QThread>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>

namespace {
const QString displayRulesResource = QStringLiteral(":/configFiles/dataDisplayRules.json");
}

CTest::CTest(QSharedPointer<SecurityPolicy> policy,
    QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration,
    QSharedPointer<CUserConfigurationFile> userConfiguration, bool isTemplate)
    : QObject(nullptr)
    , m_isTemplate(isTemplate)
    , m_userConfiguration(std::move(userConfiguration))
    , m_instrumentConfiguration(std::move(instrumentConfiguration))
    , m_securityPolicy(std::move(policy))
{
    // Only a configuration created here is loaded; one passed in is used in the state the caller
    // left it.
    if (!m_instrumentConfiguration) {
        m_instrumentConfiguration = QSharedPointer<CInstrumentConfigurationFile>::create();
        m_instrumentConfiguration->loadSettings();
    }
    if (!m_userConfiguration) {
        m_userConfiguration = QSharedPointer<CUserConfigurationFile>::create();
        m_userConfiguration->loadSettings();
    }
    if (!m_securityPolicy)
        m_securityPolicy = QSharedPointer<CNoSecurityPolicy>::create();

    // The stack and the audit trail come before the managers, which are handed these pointers
    // below. Qt accepts an undo limit only while the stack is empty, so it is set at once.
    m_undoStack = new QUndoStack(this);
    m_undoStack->setUndoLimit(undoLimit);

    m_auditTrail = new QAuditTrail(this);
    m_auditTrail->setUserName(m_securityPolicy->userName());
    m_auditTrail->setComputerName(m_securityPolicy->computerName());

    // Needs both configurations resolved above, since it shares them with the test.
    m_curveFittingApi
        = QSharedPointer<CurveFittingApi>::create(m_instrumentConfiguration, m_userConfiguration);

    m_analytes = new CAnalytes(this);
    m_analytes->setSecurityPolicy(m_securityPolicy);
    m_analytes->setAuditTrail(m_auditTrail);

    m_experiments = new CExperiments(this);
    m_experiments->setSecurityPolicy(m_securityPolicy);
    m_experiments->setUndoStack(m_undoStack);
    m_experiments->setAuditTrail(m_auditTrail);

    m_plates = new CPlates(this);
    m_plates->setCurveFittingApi(m_curveFittingApi);
    m_plates->setSecurityPolicy(m_securityPolicy);
    m_plates->setUndoStack(m_undoStack);
    m_plates->setAuditTrail(m_auditTrail);
    m_plates->setAnalytes(m_analytes);

    // Experiment curves refer to their standard by group name, so removals and renames on the
    // plates have to be forwarded.
    connect(m_plates, &CPlates::groupRemoved, m_experiments, &CExperiments::groupRemovedOnPlate);
    connect(m_plates, &CPlates::groupRenamed, m_experiments, &CExperiments::groupRenamed);
    connect(m_userConfiguration.data(), &CUserConfigurationFile::analysisParametersChanged, this,
        &CTest::onAnalysisParametersChanged);
    connect(m_analytes, &CAnalytes::precisionChanged, this, &CTest::analytePrecisionChanged);
    connect(m_analytes, &CAnalytes::unitsChanged, this, &CTest::displayRulesChanged);
    // cleanChanged fires in both directions, so wasChanged also follows a save or an undo back to
    // the clean state; receivers ask isModified for the result.
    connect(m_undoStack, &QUndoStack::cleanChanged, this, &CTest::wasChanged);
    // A new test shows its figures by the rules of its data type from the start.
    m_numberFormatter.loadRulesFromJsonFile(displayRulesResource, m_dataType);
}

CTest::~CTest()
{
    // Commands deleted with the stack must not reach this half-destroyed test through its signals.
    m_undoStack->disconnect();
    m_undoStack->deleteLater();
    // Each reset gives up only this test's reference; an object that others share lives on.
    m_securityPolicy.reset();
    m_instrumentConfiguration.reset();
    m_userConfiguration.reset();
    m_curveFittingApi.reset();
}

namespace {

// A command, or one of its children, that fails its own check.
bool failsCheck(QUndoCommand* command)
{
    // A command that is not Fallible passes, but its children are still searched, so one invalid
    // edit deep in a composite rejects the whole.
    if (auto* fallible = dynamic_cast<Fallible*>(command); fallible && !fallible->isValid())
        return true;
    for (int i = 0; i < command->childCount(); ++i) {
        if (failsCheck(const_cast<QUndoCommand*>(command->child(i))))
            return true;
    }
    return false;
}

} // namespace

bool CTest::executeCommand(QUndoCommand* command)
{
    // Owning the command from the first line means that every early return deletes it.
    std::unique_ptr<QUndoCommand> owned(command);
    // A container whose edits all changed nothing (and so were never built) is no edit either.
    if (!owned || (dynamic_cast<QCompositeCommand*>(owned.get()) && owned->childCount() == 0))
        return false;
    // Validity comes before permission, so an invalid command is dropped silently and only a
    // refused one is logged.
    if (failsCheck(owned.get()))
        return false;
    if (!isCommandPermitted(m_securityPolicy.data(), owned.get())) {
        qWarning().noquote() << QStringLiteral("Command refused, permission not granted: ") + owned->text();
        return false;
    }
    // push takes ownership and calls redo itself; another redo here would apply the edit twice. In
    // the branch without a stack the command is deleted on return and cannot be undone.
    if (m_undoStack)
        m_undoStack->push(owned.release());
    else
        owned->redo();
    return true;
}

void CTest::moveToThreadWithParts(QThread* thread)
{
    QThread* here = QThread::currentThread();
    // These objects are held by shared pointers rather than as children, so moving the test does
    // not take them along. The policy needs a dynamic_cast because its interface need not be a
    // QObject; a null result is skipped.
    for (QObject* shared : { static_cast<QObject*>(m_userConfiguration.data()),
             static_cast<QObject*>(m_instrumentConfiguration.data()),
             dynamic_cast<QObject*>(m_securityPolicy.data()) }) {
        // Qt can only push an object away from the thread it lives on, so one living elsewhere
        // stays there.
        if (shared && shared->thread() == here)
            shared->moveToThread(thread);
    }
    // Takes the children along; this works only while the test itself has no parent.
    moveToThread(thread);
}

bool CTest::isModified() const
{
    // The undo stack's clean mark is the only record of changes: undoing past a save makes the
    // test modified, redoing to it makes it unmodified again.
    return !m_undoStack->isClean();
}

void CTest::setModified(bool modified)
{
    if (!modified)
        m_undoStack->setClean();
}

void CTest::setDataType(const QString& dataType)
{
    // Set first, because the reload picks the rules by this member.
    m_dataType = dataType;
    reloadDisplayRules();
    m_responseLabel
        = dataType == QLatin1String("Luminex") ? QStringLiteral("MFI") : QStringLiteral("Response");
}

void CTest::reloadDisplayRules()
{
    m_numberFormatter.loadRulesFromJsonFile(displayRulesResource, m_dataType);
    const QList<int> analyteIds = m_analytes->ids();
    // Overwrites precisions set for single analytes with that of the new "Result" rule.
    for (int id : analyteIds)
        m_analytes->setPrecision(id, m_numberFormatter.ruleFor(QStringLiteral("Result"), -1).precision());
}

void CTest::analytePrecisionChanged(int analyteId, int precision)
{
    // The formatter is updated before the signal, so receivers that fetch it again see the new
    // precision. numberFormatter returns a copy, so one kept from earlier does not change.
    m_numberFormatter.setAnalytePrecision(analyteId, precision);
    emit displayRulesChanged();
}

void CTest::onAnalysisParametersChanged()
{
    // The fitting parameters are set before the plates are told, so that curves fitted afterwards
    // use the new values.
    m_curveFittingApi->setLLoQLimits(
        m_userConfiguration->defaultLLoQRecoveryBias(), m_userConfiguration->defaultLLoQCVLimit());
    m_curveFittingApi->setMddCoeff(m_userConfiguration->mddCoeff());
    m_curveFittingApi->setLoDCoeff(m_userConfiguration->loDCoeff());
    m_plates->onAnalysisParametersChanged();
}

AutoFlagResult CTest::autoFlag(double value, const QString& parameterName) const
{
    AutoFlagResult result;
    // A data type without rules gives an empty list, hence an unflagged result with empty text.
    const QList<FlagDataRule> rules = m_userConfiguration->autoFlagRules().value(m_dataType);
    for (const FlagDataRule& rule : rules) {
        if (!rule.isActive() || rule.parameter() != parameterName || !rule.matches(value))
            continue;
        // The first active match wins, so the order of the rules is their priority. The text
        // quotes the limit, not the value: parameter CV, symbol > and a limit formatted as 20 give
        // "CV is > 20".
        result.flagged = true;
        result.text = parameterName + QStringLiteral(" is ") + rule.ruleSymbol() + QLatin1Char(' ')
            + m_numberFormatter.ruleFor(parameterName, -1).format(rule.limit());
        break;
    }
    return result;
}

bool CTest::hasAutoFlagRule(const QString& parameterName) const
{
    // Inactive rules count here, unlike in autoFlag, so true does not mean that a value can be
    // flagged.
    const QList<FlagDataRule> rules = m_userConfiguration->autoFlagRules().value(m_dataType);
    return std::any_of(rules.cbegin(), rules.cend(),
        [&](const FlagDataRule& rule) { return rule.parameter() == parameterName; });
}

QStringList CTest::unusedStandardGroups(int experimentId) const
{
    const CExperimentData* experiment = m_experiments->byId(experimentId);
    if (!experiment) {
        // The empty list returned here looks the same as that of an experiment using every
        // standard; only the warning tells them apart.
        qWarning() << "No experiment with id" << experimentId;
        return {};
    }
    const QMultiMap<QString, CCurveFitMap> used = experiment->fitsByStandard();
    QStringList unused;
    for (const QString& name : m_plates->standardGroupNames()) {
        if (!used.contains(name))
            unused.append(name);
    }
    return unused;
}

bool CTest::hasExternalStandardReferences() const
{
    const QStringList plateGroups = m_plates->groupNames();
    for (int i = 0; i < m_experiments->count(); ++i) {
        for (const ExperimentCurve& curve : m_experiments->at(i)->curves()) {
            // A standard counts as external when no plate group bears its name, which relies on
            // renames having reached the experiments.
            if (!plateGroups.contains(curve.standardName()))
                return true;
        }
    }
    return false;
}

QStringList CTest::rawSignalNames() const
{
    if (m_plates->count() == 0 || m_analytes->count() == 0)
        return {};
    const CPlateData* plate = m_plates->at(0);
    const int analyteId = m_analytes->idAt(0);
    // Walk the wells the plate holds, not a count derived from its size code.
    for (const CWellLocation& location : plate->wellLocations()) {
        const CWellData well = plate->well(location);
        // The first well with a nonzero run status speaks for the whole test, read for the first
        // analyte on the first plate. If it holds no raw signals the result is empty, and later
        // wells are not tried.
        if (well.runStatus() != 0)
            return well.rawSignalValues(analyteId).keys();
    }
    return {};
}

void CTest::addAuditTrailEntry(const AuditTrailEntry& entry)
{
    m_auditTrail->addEntry(entry);
}

#pragma once

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "FlagDataRule.h"
#include "QAuditTrail.h"
#include "SecurityPolicy.h"

#include <QCoreApplication>
#include <QSharedPointer>
#include <QStringList>
#include <QUndoStack>

#include <cmath>

// A test document built in code: analytes, plates, sample groups and experiments, with the
// algorithm configuration of the build so that curves are fitted by the real library.
namespace CommandFixture {

// The value types stored in the user configuration; every test has the program's identity already.
inline void startUpLikeTheProgram()
{
    qRegisterMetaType<FlagDataRule>("FlagDataRule");
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
}

inline QSharedPointer<CTest> newTest(QSharedPointer<SecurityPolicy> policy = {})
{
    auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    instrument->setAlgorithmConfigFileLocation(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"));
    auto user = QSharedPointer<CUserConfigurationFile>::create();
    return QSharedPointer<CTest>::create(policy, instrument, user, false);
}

// Wells of one column, rows first..last (zero-based), or of a block of columns.
inline QList<CWellLocation> wells(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    QList<CWellLocation> result;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        for (int row = firstRow; row <= lastRow; ++row)
            result.append(CWellLocation(row, column));
    }
    return result;
}

// Groups wells as one replicate each, without a dilution layout, and returns the group's name.
inline QString group(CTest& test, int plateId, const QList<CWellLocation>& locations,
    CGroupData::GroupType type, const QString& name)
{
    return test.plates()->groupWells(
        plateId, locations, type, CReplicateData(0, 0, 0.0, 1, 1.0, false), name);
}

// Four-parameter logistic rising from a (zero dose) to d.
inline double logistic(double x, double a = 40.0, double d = 25000.0, double ec50 = 60.0, double hill = 1.1)
{
    return x <= 0.0 ? a : d + (a - d) / (1.0 + std::pow(x / ec50, hill));
}

// Eight standard levels of three replicates (wells A1..H3, one level a row), 1000 down by threefold,
// responses on a logistic with a small fixed scatter between replicates.
inline QString standardGroup(
    CTest& test, int plateId, int analyteId, const QString& name = QStringLiteral("Std"))
{
    const QList<CWellLocation> locations = wells(0, 7, 0, 2);
    const QString created = group(test, plateId, locations, CGroupData::Standard, name);
    CPlates* plates = test.plates();
    for (const CWellLocation& location : locations) {
        const double concentration = 1000.0 / std::pow(3.0, location.row());
        plates->setReplicateGroup(plateId, location, location.row() + 1);
        plates->setExpectedConcentration(plateId, location, concentration, analyteId);
    }
    for (const CWellLocation& location : locations) {
        const double concentration = 1000.0 / std::pow(3.0, location.row());
        const double scatter = 1.0 + 0.01 * double(location.column() - 1);
        plates->setResponse(plateId, location, logistic(concentration) * scatter, analyteId);
    }
    return created;
}

inline QStringList auditDescriptions(const CTest& test)
{
    QStringList result;
    const QList<AuditTrailEntry> entries = test.auditTrail()->entries();
    for (const AuditTrailEntry& entry : entries)
        result.append(entry.description());
    return result;
}

} // namespace CommandFixture

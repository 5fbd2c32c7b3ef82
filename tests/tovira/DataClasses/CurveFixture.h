#pragma once

#include "CGroupData.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CReplicateData.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "FlagDataRule.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QSharedPointer>

#include <cmath>
#include <functional>

namespace CurveFixture {

// What the program does at start-up before any configuration exists, besides its identity (which
// every test gets): the value types stored in the user configuration.
inline void startUpLikeTheProgram()
{
    qRegisterMetaType<FlagDataRule>("FlagDataRule");
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
}

// The instrument configuration pointing at the signed default algorithm configuration of the build.
inline QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration()
{
    auto config = QSharedPointer<CInstrumentConfigurationFile>::create();
    config->setAlgorithmConfigFileLocation(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"));
    return config;
}

inline QSharedPointer<CUserConfigurationFile> userConfiguration()
{
    return QSharedPointer<CUserConfigurationFile>::create();
}

// Four-parameter logistic from its value at zero (a) to its value at infinity (d).
inline double logistic(double x, double a, double d, double ec50, double hill)
{
    if (x <= 0.0)
        return a;
    return d + (a - d) / (1.0 + std::pow(x / ec50, hill));
}

inline double rising(double x)
{
    return logistic(x, 40.0, 25000.0, 60.0, 1.1);
}

inline double falling(double x)
{
    return logistic(x, 25000.0, 40.0, 60.0, 1.1);
}

// Concentration of a rising or falling response, the inverse of the functions above.
inline double inverseLogistic(double y, double a, double d, double ec50, double hill)
{
    return ec50 * std::pow((a - y) / (y - d), 1.0 / hill);
}

// The wells A1..H3: eight levels of three replicates by column, 1000 down by 3, the lowest a blank.
inline QList<CWellLocation> standardWells()
{
    QList<CWellLocation> wells;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 8; ++row)
            wells.append(CWellLocation(row, column));
    }
    return wells;
}

inline CReplicateData standardLayout()
{
    return CReplicateData(3, 0, 1000.0, 1, 3.0, true);
}

// Responses of the group's wells from their expected concentrations, with a small fixed scatter
// between replicates so that the fits see realistic data.
inline void fillResponses(CPlates* plates, int plateId, const QString& group, int analyteId,
    const std::function<double(double)>& response)
{
    const CPlateData* plate = plates->byId(plateId);
    const QList<CWellLocation> wells = plate->wellsInGroup(plate->group(group));
    int i = 0;
    for (const CWellLocation& location : wells) {
        const double scatter = 1.0 + 0.01 * double((i++ % 3) - 1);
        const double x = plate->well(location).expectedConcentration(analyteId);
        plates->setResponse(plateId, location, response(x) * scatter, analyteId);
    }
}

} // namespace CurveFixture

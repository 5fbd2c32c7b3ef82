/*
 * Starts a new analyte with the units pg/mL.
 */
#include "CAnalyteData.h"

CAnalyteData::CAnalyteData()
    : m_units(QStringLiteral("pg/mL"))
{
}

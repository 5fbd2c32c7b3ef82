/*
 * Stores the analyte, group type and row filter as they are given.
 */
#include "ReportTableOptions.h"

ReportTableOptions::ReportTableOptions(const QString& analyte, int groupType, const QString& rowFilter)
    : m_rowFilter(rowFilter)
    , m_analyte(analyte)
    , m_groupType(groupType)
{
}

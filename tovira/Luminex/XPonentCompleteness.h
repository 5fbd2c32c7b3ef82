#pragma once

#include "XPonentCsvReader.h"

#include <QString>
#include <QStringList>

// Tells from the rows of an xPONENT export whether the file was cut short, as a copy interrupted on
// a network share leaves it, and which sections that leaves incomplete or absent. The instrument
// closes every export with its CRC lines: a file that ends in them is whole, whatever they say. A
// file without them was cut when its last row has no line end, when no blank line closed its last
// section, when a section of wells lists fewer wells than the first one (the median table), or when
// it lacks a checked section that its flavour writes (see absentSections()). Costs a few
// comparisons per row and keeps no row.
class XPonentCompleteness
{
public:
    // The sections checked, in the order every export writes them.
    static const QStringList& sectionsChecked();

    // Each row of the file in order, blank ones included, right-trimmed, and whether a line end
    // closed it. A last row without one was cut inside and counts for no section.
    void addRow(const QStringList& row, bool ended);

    // All three answer for the rows added so far.
    bool isCutShort() const;
    // Why the test read from a cut file is not the whole export, for the user; empty when the file
    // is whole.
    QString cutShortText() const;
    // The checked sections that the file lacks and that its flavour writes, in their order.
    QStringList absentSections() const;

private:
    // Whether the last section, the one the file ends in, is shown incomplete.
    bool endsInsideSection() const;

    XPonentCsvReader::Trailer m_trailer;
    bool m_lastRowCut = false;
    int m_sections = 0;
    // Bit i: the file holds section i of sectionsChecked().
    quint32 m_checkedSeen = 0;
    // The data rows of the first section of wells (the median table) once a later section has
    // started: the wells of the export. -1 before.
    qint64 m_wells = -1;

    // The section being read; once the rows have ended, the one the file ends in.
    QString m_name;
    bool m_headingPending = false;
    bool m_perWell = false;
    qint64 m_rows = 0;
    // A blank line followed the section's last row.
    bool m_closed = false;
};

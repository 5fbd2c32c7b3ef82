#pragma once

#include "CGroupData.h"
#include "CReplicateData.h"
#include "CTestData.h"
#include "CWellData.h"
#include "CWellLocation.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>

// One microplate: its format, plate type, quadrant names, the wells by location and the index of
// replicate sets. Its sample groups are derived from the groups stored in its wells.
class CPlateData : public CTestData
{
public:
    enum PlateSize { Plate96 = 0, Plate384 = 1 };

    // An unsupported size code gives a 96-well plate (code 0) and a warning; callers that take the
    // code from outside check it with isValidPlateSize first.
    explicit CPlateData(int plateSize = Plate384);
    CPlateData(const CPlateData& other) = default;
    CPlateData& operator=(const CPlateData& other) = default;
    std::unique_ptr<CTestData> clone() const override;

    static bool isValidPlateSize(int plateSize) { return plateSize == Plate96 || plateSize == Plate384; }

    int plateSize() const { return m_plateSize; }
    int wellCount() const { return m_plateSize == Plate384 ? 384 : 96; }
    int rowCount() const { return m_plateSize == Plate384 ? 16 : 8; }
    int columnCount() const { return m_plateSize == Plate384 ? 24 : 12; }
    // False, and nothing changes, for a code other than 0 and 1.
    bool setPlateSize(int plateSize);

    QString plateType() const { return m_plateType; }
    void setPlateType(const QString& type) { m_plateType = type; }
    QString quad1Name() const { return m_quad1Name; }
    QString quad2Name() const { return m_quad2Name; }
    QString quad3Name() const { return m_quad3Name; }
    QString quad4Name() const { return m_quad4Name; }
    void setQuad1Name(const QString& name) { m_quad1Name = name; }
    void setQuad2Name(const QString& name) { m_quad2Name = name; }
    void setQuad3Name(const QString& name) { m_quad3Name = name; }
    void setQuad4Name(const QString& name) { m_quad4Name = name; }
    QString quadrantName(const CWellLocation::LocationType& quadrant) const;

    // Whether the location lies on this plate's grid (8 by 12 or 16 by 24).
    bool isOnPlate(const CWellLocation& location) const;
    // For well names from files or the clipboard: true, with the location, only when the name is a
    // valid well name that lies on this plate.
    bool checkedLocation(const QString& name, CWellLocation* location) const;

    CWellData well(const CWellLocation& location) const;
    QList<CWellLocation> wellLocations() const;
    CWellLocation wellLocationAt(int index) const;
    CWellData wellAt(int index) const;
    QList<CWellLocation> quadrantWellLocations(const CWellLocation::LocationType& quadrant) const;

    void setExpectedConcentration(const CWellLocation& location, double value, int analyte);
    void setResponse(const CWellLocation& location, double value, int analyte);
    void setDilutionFactor(const CWellLocation& location, double value, int analyte);
    void setOutlier(const CWellLocation& location, bool outlier, int analyte);
    void setOutlierReason(const CWellLocation& location, const QString& reason, int analyte);
    void setRawSignalValues(const CWellLocation& location, const QMap<QString, double>& values, int analyte);
    void setRawSignalValue(const CWellLocation& location, const QString& name, double value, int analyte);
    void setRunStatus(const CWellLocation& location, int status);
    void setSampleId(const CWellLocation& location, const QString& sampleId);

    void pasteWellData(const CWellLocation& location, const CWellData& source);
    void resetWells(const QList<CWellLocation>& locations);
    void sortByExpectedConcentration(QList<CWellLocation>& locations, int analyte) const;

    void setGroup(const QList<CWellLocation>& locations, const CGroupData& group);
    void clearGroup(const QList<CWellLocation>& locations);
    QList<CGroupData> groups() const;
    CGroupData group(const QString& name) const;
    bool hasGroup(const QString& name) const;
    QList<CWellLocation> wellsInGroup(const CGroupData& group) const;
    bool isGroupInQuadrant(const CWellLocation::LocationType& quadrant, const CGroupData& group) const;

    // Replicate sets.
    QMultiMap<int, CWellLocation> replicateIndex() const { return m_replicateIndex; }
    void setReplicateGroup(const CWellLocation& location, int number);
    QList<CWellLocation> replicateWells(const CWellLocation& location) const;
    // Where values given to the listed wells one after another end up when each value also goes
    // to the other wells of its well's replicate set: every well reached, with the list position
    // of the value it keeps. One pass over the list and the sets it reaches, however large.
    QHash<CWellLocation, qsizetype> spreadOverReplicates(const QList<CWellLocation>& wells) const;
    int maxReplicateGroup() const;
    void renumberReplicates();
    // False, and nothing changes, when the layout's dilution factor is not a finite number above 0.
    bool applyReplicateData(CReplicateData layout, int groupType, QList<CWellLocation> wells);

private:
    // The stored well, inserted when missing; null for a location outside every plate grid.
    CWellData* wellRef(const CWellLocation& location);
    void insertWells(int rowBegin, int rowEnd, int columnBegin, int columnEnd);
    void removeFromReplicateIndex(const CWellLocation& location);
    bool isListed(const CWellLocation& location) const;

    int m_plateSize;
    QString m_plateType;
    QMultiMap<int, CWellLocation> m_replicateIndex;
    QMap<CWellLocation, CWellData> m_wells;
    CGroupData m_blankGroup;
    QString m_quad1Name;
    QString m_quad2Name;
    QString m_quad3Name;
    QString m_quad4Name;
};

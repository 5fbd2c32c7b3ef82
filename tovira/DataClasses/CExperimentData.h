/*
 * Declares the experiment as a copyable value whose curves are reached by their position in the
 * list. Callers read copies and make changes through the index-based methods, which check the
 * position before use. Colours are the one state shared between curves: insertCurve reorders the
 * palette, and that order decides what the next curve gets.
 */
#pragma once

#include "CTestData.h"
#include "ExperimentCurve.h"

#include <QColor>
#include <QList>
#include <QMultiMap>
#include <QStringList>

// An experiment: its standard-curve entries, the least-recently-used palette from which new curves
// take their colours, and the experiment type. Holds names only; it never looks at plates.
class CExperimentData : public CTestData
{
public:
    // The numbers are set explicitly and skip 1, so a new type must not shift them.
    enum ExperimentType { Quantitative = 0, RelativePotency = 2 };

    static const QList<QColor> defaultPalette;

    CExperimentData();
    CExperimentData(const CExperimentData& other) = default;
    CExperimentData& operator=(const CExperimentData& other) = default;
    std::unique_ptr<CTestData> clone() const override;

    // Returns a copy of the list; changing it leaves the experiment as it was.
    QList<ExperimentCurve> curves() const { return m_curves; }
    int curveCount() const { return int(m_curves.size()); }
    QList<QColor> palette() const { return m_palette; }

    // Always returns true. An invalid colour asks for the next one in the palette.
    bool insertCurve(int index, const QString& standardName, const CCurveFitMap& fit, const QColor& color);
    bool replaceCurve(int index, const QString& standardName, const CCurveFitMap& fit, const QColor& color,
        bool standardAsSampleGroup);
    int removeCurve(int index);
    int indexOfCurve(const QString& standardName, const CCurveFitMap& fit) const;
    QMultiMap<QString, CCurveFitMap> fitsByStandard() const;

    QColor curveColor(int index) const;
    int setCurveColor(int index, const QColor& color);
    bool addSampleGroup(int index, const QString& name, const QColor& color);
    QStringList addSampleGroups(int index, const QStringList& names, const QList<QColor>& colors);
    bool removeSampleGroup(int index, const QString& name);
    QStringList sampleGroups(int index) const;
    QList<QColor> sampleGroupColors(int index) const;
    QColor sampleGroupColor(int index, const QString& name) const;
    int setSampleGroupColor(int index, const QString& name, const QColor& color);
    QStringList allSampleGroups() const;
    bool renameGroup(const QString& oldName, const QString& newName);
    QStringList availableFitNames(const QString& standardName) const;

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

private:
    // Guards the direct list accesses, which must not be given an index outside the list.
    bool isCurveIndex(int index) const { return index >= 0 && index < m_curves.size(); }

    QList<ExperimentCurve> m_curves;
    // Least recently used colour first; never empty.
    QList<QColor> m_palette;
    // Kept as an int, so setType takes numbers outside ExperimentType too.
    int m_type = Quantitative;
};

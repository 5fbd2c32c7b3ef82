/*
 * Keeps an experiment's curves in a list addressed by position and hands out their colours from a
 * rotating palette. Most methods check the index and pass the work to the ExperimentCurve there; a
 * bad index changes nothing and yields an empty, invalid or false result, or the index itself. The
 * exceptions are insertCurve, which bounds the index, and replaceCurve, which appends. Inserting
 * or removing a curve shifts the positions after it, so an index kept from before may then mean
 * another curve.
 */
#include "CExperimentData.h"

#include <QSet>

// The order is the order in which new curves get their colours.
const QList<QColor> CExperimentData::defaultPalette = {
    QColor(15, 105, 175),
    QColor(165, 205, 80),
    QColor(228, 0, 43),
    QColor(45, 190, 205),
    QColor(80, 50, 145),
    QColor(235, 60, 150),
    QColor(20, 155, 95),
};

CExperimentData::CExperimentData()
    : m_palette(defaultPalette)
{
}

// Copies the curves, the palette order and the type, so the copy hands out the same next colour as
// the original.
std::unique_ptr<CTestData> CExperimentData::clone() const
{
    return std::make_unique<CExperimentData>(*this);
}

// With the default palette, a first curve without a valid colour gets (15, 105, 175), which goes
// to the end, and the next gets (165, 205, 80). After seven such curves the colours repeat.
bool CExperimentData::insertCurve(
    int index, const QString& standardName, const CCurveFitMap& fit, const QColor& color)
{
    // Least recently used first: the colour taken (or given) moves to the end of the queue.
    QColor curveColor = color;
    // A valid colour that is not in the palette removes nothing, so the append below makes the
    // palette one longer.
    if (color.isValid())
        m_palette.removeOne(color);
    else
        curveColor = m_palette.takeFirst();
    // Every removal is matched by this append, so the palette never runs empty and takeFirst
    // always finds a colour.
    m_palette.append(curveColor);
    // With two curves, index -1 inserts at 0 and index 9 at 2, the end.
    m_curves.insert(qBound(0, index, int(m_curves.size())),
        ExperimentCurve(standardName, fit, curveColor, QStringList(), QList<QColor>()));
    return true;
}

// An index without a curve appends a new one. Otherwise the curve keeps its place and its other
// sample groups, and the palette order stays as it is.
bool CExperimentData::replaceCurve(int index, const QString& standardName, const CCurveFitMap& fit,
    const QColor& color, bool standardAsSampleGroup)
{
    if (!isCurveIndex(index))
        return insertCurve(int(m_curves.size()), standardName, fit, color);
    ExperimentCurve& curve = m_curves[index];
    if (standardName != curve.standardName()) {
        // Read before the group is removed, so that the new standard's group can take over the old
        // one's colour.
        const QColor oldColor = curve.sampleGroupColor(curve.standardName());
        curve.removeSampleGroup(curve.standardName());
        if (standardAsSampleGroup)
            curve.addSampleGroup(standardName, oldColor);
    }
    // Assigned only after the group swap, which still needs the old name.
    curve.m_standardName = standardName;
    curve.setFitMap(fit);
    curve.setColor(color);
    return true;
}

// Returns the index it was given, whether or not a curve was there. The palette needs no change,
// as it still holds the colours in use.
int CExperimentData::removeCurve(int index)
{
    if (isCurveIndex(index))
        m_curves.removeAt(index);
    return index;
}

// Both name and whole fit map must match; the first match wins, and -1 means none.
int CExperimentData::indexOfCurve(const QString& standardName, const CCurveFitMap& fit) const
{
    for (int i = 0; i < m_curves.size(); ++i) {
        if (m_curves.at(i).standardName() == standardName && m_curves.at(i).fitMap() == fit)
            return i;
    }
    return -1;
}

// A multimap, because one standard may have several curves with different fits.
QMultiMap<QString, CCurveFitMap> CExperimentData::fitsByStandard() const
{
    QMultiMap<QString, CCurveFitMap> fits;
    for (const ExperimentCurve& curve : m_curves)
        fits.insert(curve.standardName(), curve.fitMap()); // a later curve goes before earlier ones
    return fits;
}

QColor CExperimentData::curveColor(int index) const
{
    return isCurveIndex(index) ? m_curves.at(index).color() : QColor();
}

int CExperimentData::setCurveColor(int index, const QColor& color)
{
    if (isCurveIndex(index))
        m_curves[index].setColor(color);
    return index;
}

bool CExperimentData::addSampleGroup(int index, const QString& name, const QColor& color)
{
    return isCurveIndex(index) && m_curves[index].addSampleGroup(name, color);
}

QStringList CExperimentData::addSampleGroups(int index, const QStringList& names, const QList<QColor>& colors)
{
    return isCurveIndex(index) ? m_curves[index].addSampleGroups(names, colors) : QStringList();
}

bool CExperimentData::removeSampleGroup(int index, const QString& name)
{
    return isCurveIndex(index) && m_curves[index].removeSampleGroup(name);
}

QStringList CExperimentData::sampleGroups(int index) const
{
    return isCurveIndex(index) ? m_curves.at(index).sampleGroups() : QStringList();
}

QList<QColor> CExperimentData::sampleGroupColors(int index) const
{
    return isCurveIndex(index) ? m_curves.at(index).sampleGroupColors() : QList<QColor>();
}

QColor CExperimentData::sampleGroupColor(int index, const QString& name) const
{
    return isCurveIndex(index) ? m_curves.at(index).sampleGroupColor(name) : QColor();
}

int CExperimentData::setSampleGroupColor(int index, const QString& name, const QColor& color)
{
    if (isCurveIndex(index))
        m_curves[index].setSampleGroupColor(name, color);
    return index;
}

// Each name appears once, however many curves use it, but in no fixed order because it comes from
// a set.
QStringList CExperimentData::allSampleGroups() const
{
    QSet<QString> names;
    for (const ExperimentCurve& curve : m_curves) {
        const QStringList groups = curve.sampleGroups();
        names.unite(QSet<QString>(groups.cbegin(), groups.cend()));
    }
    return QStringList(names.cbegin(), names.cend());
}

bool CExperimentData::renameGroup(const QString& oldName, const QString& newName)
{
    bool changed = false;
    // The call stands before the ||, so every curve is renamed even after an earlier one has
    // reported a change.
    for (ExperimentCurve& curve : m_curves)
        changed = curve.renameGroup(oldName, newName) || changed;
    return changed;
}

// The name is only tested for being empty, not looked up; any other name gets the same list, from
// "4PL" to "Cubic Spline", without the two-component fits.
QStringList CExperimentData::availableFitNames(const QString& standardName) const
{
    QStringList names;
    if (standardName.isEmpty())
        return names;
    const QList<CCurveFit::FitOption> options = CCurveFit::availableFitOptions();
    for (CCurveFit::FitOption option : options)
        names.append(CCurveFit::curveFitEnumToString(option));
    return names;
}

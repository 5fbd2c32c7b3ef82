/*
 * Keeps the sample groups and their colours as two parallel lists, so a position in one means the
 * same position in the other. Methods find a group by name in the first list and use that index in
 * the second; adding and removing change both. The constructor takes the lists as given without
 * comparing lengths, which is why the colour lookups allow for a colour list that is too short.
 */
#include "ExperimentCurve.h"

#include <QSet>

ExperimentCurve::ExperimentCurve(const QString& standardName, const CCurveFitMap& fit, const QColor& color,
    const QStringList& sampleGroups, const QList<QColor>& sampleGroupColors)
    : m_standardName(standardName)
    , m_fitMap(fit)
    , m_sampleGroups(sampleGroups)
    , m_color(color)
    , m_sampleGroupColors(sampleGroupColors)
{
}

QColor ExperimentCurve::sampleGroupColor(const QString& name) const
{
    const qsizetype index = m_sampleGroups.indexOf(name);
    // An unknown group and a group without a stored colour both give an invalid QColor, so callers
    // can test isValid().
    return index < 0 ? QColor() : m_sampleGroupColors.value(index);
}

void ExperimentCurve::setSampleGroupColor(const QString& name, const QColor& color)
{
    const qsizetype index = m_sampleGroups.indexOf(name);
    if (index >= 0 && index < m_sampleGroupColors.size())
        m_sampleGroupColors[index] = color;
}

bool ExperimentCurve::addSampleGroup(const QString& name, const QColor& color)
{
    if (m_sampleGroups.contains(name))
        return false;
    m_sampleGroups.append(name);
    m_sampleGroupColors.append(color);
    return true;
}

QStringList ExperimentCurve::addSampleGroups(const QStringList& names, const QList<QColor>& colors)
{
    // The set spares a walk over the list for every name. Names are also added to it as they are
    // appended, so a repeat within the call is skipped: holding A, the names A, B, B with red,
    // green, blue add B once, in green.
    QSet<QString> held(m_sampleGroups.cbegin(), m_sampleGroups.cend());
    QStringList added;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (held.contains(name))
            continue;
        held.insert(name);
        m_sampleGroups.append(name);
        // A missing colour is stored as an invalid one, which keeps later positions aligned.
        m_sampleGroupColors.append(colors.value(i));
        added.append(name);
    }
    return added;
}

bool ExperimentCurve::removeSampleGroup(const QString& name)
{
    const qsizetype index = m_sampleGroups.indexOf(name);
    if (index < 0)
        return false;
    m_sampleGroups.removeAt(index);
    if (index < m_sampleGroupColors.size())
        m_sampleGroupColors.removeAt(index);
    return true;
}

// The standard may also be one of its own sample groups, so both places are checked rather than
// stopping at the first match. The group keeps its index and therefore its colour.
bool ExperimentCurve::renameGroup(const QString& oldName, const QString& newName)
{
    bool changed = false;
    if (m_standardName == oldName) {
        m_standardName = newName;
        changed = true;
    }
    const qsizetype index = m_sampleGroups.indexOf(oldName);
    if (index >= 0) {
        m_sampleGroups[index] = newName;
        changed = true;
    }
    return changed;
}

QString ExperimentCurve::label(int analyteId) const
{
    const auto option = static_cast<CCurveFit::FitOption>(m_fitMap.value(analyteId, CCurveFit::FourPL));
    return m_standardName + QStringLiteral(" (") + CCurveFit::curveFitEnumToString(option) + QLatin1Char(')');
}

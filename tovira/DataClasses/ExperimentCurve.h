#pragma once

#include "CCurveFit.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// One standard curve of an experiment: its standard group, fit option per analyte, colour, and the
// sample groups read off it with their colours (two parallel lists).
class ExperimentCurve
{
public:
    ExperimentCurve() = default;
    ExperimentCurve(const QString& standardName, const CCurveFitMap& fit, const QColor& color,
        const QStringList& sampleGroups, const QList<QColor>& sampleGroupColors);

    QString standardName() const { return m_standardName; }
    CCurveFitMap fitMap() const { return m_fitMap; }
    QColor color() const { return m_color; }
    QStringList sampleGroups() const { return m_sampleGroups; }
    QList<QColor> sampleGroupColors() const { return m_sampleGroupColors; }

    void setColor(const QColor& color) { m_color = color; }
    void setFitMap(const CCurveFitMap& fit) { m_fitMap = fit; }

    QColor sampleGroupColor(const QString& name) const;
    void setSampleGroupColor(const QString& name, const QColor& color);
    bool addSampleGroup(const QString& name, const QColor& color);
    // Appends each name it does not hold yet with the colour at its position, in one pass however
    // many; the names appended.
    QStringList addSampleGroups(const QStringList& names, const QList<QColor>& colors);
    bool removeSampleGroup(const QString& name);
    bool renameGroup(const QString& oldName, const QString& newName);
    // "<standard> (<fit text>)"; an analyte without an entry counts as 4PL.
    QString label(int analyteId) const;

private:
    friend class CExperimentData; // replaces the standard name directly

    QString m_standardName;
    CCurveFitMap m_fitMap;
    QStringList m_sampleGroups;
    QColor m_color;
    QList<QColor> m_sampleGroupColors;
};

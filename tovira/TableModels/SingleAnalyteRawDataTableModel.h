#pragma once

#include "RawDataTableModelBase.h"

#include <QList>
#include <QStringList>

// The raw signal values of every measured, grouped well, one row per well and analyte: "Flag",
// "Plate", "Location", "Well ID", one column per raw signal name, "Exclude" and "Exclude Reason".
// Values caught by an automatic flag rule of the test's data type are marked; excluded rows are
// struck out. Shown one analyte at a time behind an analyte filter on column 0.
class SingleAnalyteRawDataTableModel : public RawDataTableModelBase
{
    Q_OBJECT

public:
    explicit SingleAnalyteRawDataTableModel(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~SingleAnalyteRawDataTableModel() override;

    int excludeColumn() const { return m_excludeColumn; }
    int excludeReasonColumn() const { return m_excludeReasonColumn; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

public slots:
    void determineFlaggedWells() override;
    // Excludes the flagged wells of the analyte with that name, or of every analyte when empty.
    bool removeFlagged(const QString& analyte);

protected:
    void populateModel() override;

private:
    QStringList m_leadingTitles;
    QStringList m_trailingTitles;
    QList<bool> m_rowFlagged;
    int m_excludeColumn = -1;
    int m_excludeReasonColumn = -1;
};

#pragma once

#include <QSharedPointer>
#include <QStandardItemModel>

class CTest;

// The top concentration of each analyte's dilution series, one row per analyte
// of the test, edited in the group details dialog. Keeps no reference to the
// test.
class MultiAnalyteDilutionModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column { AnalyteColumn = 0, ConcentrationColumn = 1, ActionColumn = 2 };

    static constexpr int defaultTopConcentration = 1000;

    explicit MultiAnalyteDilutionModel(const QSharedPointer<CTest>& test, QObject* parent = nullptr);
};

/*
 * Builds one row per analyte with its name, a starting concentration and an empty cell that the
 * dialog covers with a button; without a test there are headers but no rows.
 */
#include "MultiAnalyteDilutionModel.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "CustomDataRole.h"
#include "WellDataItem.h"

MultiAnalyteDilutionModel::MultiAnalyteDilutionModel(const QSharedPointer<CTest>& test, QObject* parent)
    : QStandardItemModel(0, 3, parent)
{
    setHorizontalHeaderLabels(
        { QStringLiteral("Analyte"), QStringLiteral("High Concentration"), QStringLiteral("Action") });
    if (!test)
        return;
    const CAnalytes* analytes = test->analytes();
    const QStringList names = analytes->names();
    for (int i = 0; i < analytes->count(); ++i) {
        // Names and ids are matched by position, so both must come in the same order. The id goes
        // on the name cell, where the dialog reads it.
        const int id = analytes->idAt(i);
        auto* name = new QStandardItem(names.at(i));
        name->setEditable(false);
        name->setData(id, AnalyteIdRole);
        auto* concentration
            = new WellDataItem(QVariant(int(defaultTopConcentration)), QStringLiteral("Expected"));
        concentration->alignRight();
        concentration->setAnalyteId(id);
        appendRow({ name, concentration, new QStandardItem });
    }
}

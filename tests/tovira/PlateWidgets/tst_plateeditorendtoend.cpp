// One road through the editor, headless: skips on the options panel, a mouse drag on the plate map,
// the live group details dialog, and what the map, the tree and the table show afterwards and
// after undo.

#include "../common/TestDocumentFixture.h"
#include "../common/ViewInput.h"
#include "CustomDataRole.h"
#include "EditReplicatesDialog.h"
#include "PlateEditorWidget.h"
#include "QGroupOptionsWidget.h"
#include "QPlateGroupTreeModel.h"
#include "QPlateMapModel.h"
#include "QPlateTableView.h"
#include "QWellPlateWidget.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBox>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// Types a value into a spin box as a user would: select all, type, leave with Tab.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

QStringList wellsOfGroupInTable(QTableView* table, const QString& group)
{
    QStringList wells;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 3).data().toString() == group)
            wells.append(model->index(row, 0).data(WellLocationRole).value<CWellLocation>().toString()
                + QLatin1Char('/') + model->index(row, 0).data(ColumnNameRole).toString().left(1));
    }
    std::sort(wells.begin(), wells.end());
    return wells;
}

} // namespace

class PlateEditorEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void groupStandardsWithSkips();
};

void PlateEditorEndToEndTest::groupStandardsWithSkips()
{
    const auto test = build();
    QPlateGroupTreeModel tree(test);
    QAbstractItemModelTester treeTester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PlateEditorWidget page(plate384, test, nullptr, CWellLocation::WholePlate);
    auto* options = new QGroupOptionsWidget(&page);
    options->setPlateEditor(&page);
    page.toolBoxWidget()->insertItem(0, options, QStringLiteral("Editor Options"));
    page.resize(1500, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    QPlateMapModel* map = page.plateMap()->model();
    QAbstractItemModelTester mapTester(map, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* table = page.findChild<QTableView*>(QStringLiteral("m_multiAnalyteTable"));
    QAbstractItemModelTester tableTester(
        table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Row and column skip 1 on the options panel.
    options->findChild<QSlider*>(QStringLiteral("m_rowSkipSlider"))->setValue(1);
    options->findChild<QSlider*>(QStringLiteral("m_colSkipSlider"))->setValue(1);

    // A mouse drag from A1 to D6.
    QPlateTableView* view = page.plateMap()->tableView();
    view->setFocus();
    ViewInput::drag(view, map->index(0, 0), map->index(3, 5));
    QList<CWellLocation> selected = page.plateMap()->selectedLocations();
    std::sort(selected.begin(), selected.end());
    QStringList names;
    for (const CWellLocation& well : std::as_const(selected))
        names.append(well.toString());
    QCOMPARE(names, QStringList({ "A1", "A3", "A5", "C1", "C3", "C5" }));

    // Group As Standard, answered in the live dialog: count 2, vertical, factor 2, top 1000.
    page.findChild<QAction*>(QStringLiteral("actionGroup_As_Standard"))->trigger();
    EditReplicatesDialog* dialog = page.plateMap()->groupDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const QString name = dialog->findChild<QComboBox*>(QStringLiteral("m_groupComboBox"))->currentText();
    QVERIFY(!name.isEmpty());
    typeInto(dialog->findChild<QSpinBox*>(QStringLiteral("m_ReplicateCountSpinBox")), QStringLiteral("2"));
    dialog->findChild<QRadioButton*>(QStringLiteral("m_VerticalRadioButton"))->click();
    typeInto(
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_DilutionFactorSpinBox")), QStringLiteral("2"));
    auto* concentrations = dialog->findChild<QTableView*>(QStringLiteral("m_ConcentrationsTableView"));
    const QModelIndex top = concentrations->model()->index(0, 1);
    concentrations->setFocus();
    concentrations->setCurrentIndex(top);
    concentrations->edit(top);
    auto* editor = concentrations->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1000"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    qobject_cast<QPushButton*>(concentrations->indexWidget(concentrations->model()->index(0, 2)))->click();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog->isVisible());

    // One "Create Group" step.
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Create Group"));

    // The map cells: standard, a replicate number per pair down the columns after the plate's 13,
    // a halving series from 1000 with the blank at 0.
    const QList<std::tuple<QString, int, double>> expected { { "A1", 14, 1000.0 }, { "C1", 14, 1000.0 },
        { "A3", 15, 500.0 }, { "C3", 15, 500.0 }, { "A5", 16, 0.0 }, { "C5", 16, 0.0 } };
    for (const auto& [well, replicate, concentration] : expected) {
        const CWellLocation location(well);
        const CWellData data = map->data(map->index(location.row(), location.column())).value<CWellData>();
        QCOMPARE(data.group().type(), int(CGroupData::Standard));
        QCOMPARE(data.group().name(), name);
        QCOMPARE(data.replicateGroup(), replicate);
        QCOMPARE(data.expectedConcentration(il6), concentration);
        QCOMPARE(data.expectedConcentration(tnf), concentration);
    }
    QVERIFY(page.plateMap()->selectedIndexes().isEmpty());

    // The tree: under the first quadrant row.
    const QModelIndex quadrant1 = tree.index(0, 0, tree.index(1, 0));
    QCOMPARE(tree.rowCount(quadrant1), 1);
    QCOMPARE(tree.index(0, 0, quadrant1).data().toString(), name);

    // The multi-analyte table: the first well of each pair, both its rows; later replicates hidden.
    QCOMPARE(
        wellsOfGroupInTable(table, name), QStringList({ "A1/D", "A1/E", "A3/D", "A3/E", "A5/D", "A5/E" }));

    // Undo restores all of it.
    test->undoStack()->undo();
    for (const auto& [well, replicate, concentration] : expected) {
        const CWellLocation location(well);
        const CWellData data = map->data(map->index(location.row(), location.column())).value<CWellData>();
        QCOMPARE(data.group().type(), int(CGroupData::Blank));
        QCOMPARE(data.replicateGroup(), 0);
    }
    QCOMPARE(tree.rowCount(quadrant1), 0);
    QVERIFY(wellsOfGroupInTable(table, name).isEmpty());
    QVERIFY(!test->plates()->groupNames().contains(name));
    ViewInput::releaseModifiers(view->viewport());
}

QTEST_MAIN(PlateEditorEndToEndTest)
#include "tst_plateeditorendtoend.moc"

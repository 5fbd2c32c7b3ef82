// The plate map model: grid sizes and headers, the mapping between grid cells and plate wells,
// tooltips, group names, the dilution table and the clearing of wells.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "QPlateMapModel.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

// Checks a table model that shows one plate, either whole (type 0) or through one of its four
// quadrants (types 1 to 4). Each test builds its own document and puts a model on it, then
// compares what the cells, headers and tooltips answer with known wells. Changes to the document
// go through the plate manager or through commands, and the model has to follow by resetting
// itself. The tests also cover the way back, where the model clears wells through an undoable
// command, and the separate concentration table it hands out.
class QPlateMapModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void grid_data();
    void grid();
    void mapping_data();
    void mapping();
    void tooltip_data();
    void tooltip();
    void resetsOnlyForItsPlate();
    void followsRemovalOfItsPlate();
    void defaultGroupName_data();
    void defaultGroupName();
    void groupNames();
    void dilutionModel_data();
    void dilutionModel();
    void orderOfLocationsAndIndexes();
    void resetWells_data();
    void resetWells();
};

// A quadrant takes every second row and column of a 384-well plate, so 16 by 24 becomes 8 by 12
// and its last row header is H instead of P.
void QPlateMapModelTest::grid_data()
{
    QTest::addColumn<int>("plate");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("lastRowHeader");
    QTest::newRow("96 whole") << plate96 << 0 << 8 << 12 << "H";
    QTest::newRow("384 whole") << plate384 << 0 << 16 << 24 << "P";
    QTest::newRow("384 quadrant 3") << plate384 << 3 << 8 << 12 << "H";
    // A quadrant view of a plate that has become a 96-well plate still answers 8 by 12.
    QTest::newRow("96 seen as quadrant 2") << plate96 << 2 << 8 << 12 << "H";
}

void QPlateMapModelTest::grid()
{
    QFETCH(int, plate);
    QFETCH(int, type);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, lastRowHeader);
    const auto test = build();
    QPlateMapModel model(test, plate, nullptr, type);
    // Reports a breach of the item model rules as a failure of the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), columns);
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("A"));
    QCOMPARE(model.headerData(rows - 1, Qt::Vertical).toString(), lastRowHeader);
    // Sections 0 to 25 have the letters A to Z. Section 26 has no single letter and answers a
    // dash, even though the model has no such row.
    QCOMPARE(model.headerData(26, Qt::Vertical).toString(), QStringLiteral("-"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    // Column headers count from 1, so the last one equals the number of columns.
    QCOMPARE(model.headerData(columns - 1, Qt::Horizontal).toString(), QString::number(columns));
    // Read-only cells that carry the well.
    const QModelIndex cell = model.index(rows - 1, columns - 1);
    QVERIFY(model.flags(cell).testFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QVERIFY(!model.flags(cell).testFlag(Qt::ItemIsEditable));
    // A cell hands over the whole well record and not a text, for both the display and the edit
    // role; code that wants a name or a sample id takes it from the record.
    QVERIFY(model.data(cell, Qt::DisplayRole).canConvert<CWellData>());
    QVERIFY(model.data(cell, Qt::EditRole).canConvert<CWellData>());
    QVERIFY(!model.data(cell, Qt::DecorationRole).isValid());
    // An invalid index has to give an invalid value, not the data of some default cell.
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

// For quadrant q the plate row is 2 * row + (q - 1) / 2 and the plate column 2 * column + (q - 1)
// % 2, all counted from 0. Cell (7, 11) of quadrant 4 gives row 15 and column 23, which is P24.
void QPlateMapModelTest::mapping_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("well");

    // The first subscript is the quadrant less one, the second the position in the list of cells
    // below, so the two arrays have to be kept in step.
    const char* table[4][4] = { { "A1", "A3", "C1", "O23" }, { "A2", "A4", "C2", "O24" },
        { "B1", "B3", "D1", "P23" }, { "B2", "B4", "D2", "P24" } };
    // The first cell and its two neighbours show the step of two in each direction; (7, 11) is the
    // last cell of a quadrant.
    const int cells[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 7, 11 } };
    for (int q = 0; q < 4; ++q) {
        for (int c = 0; c < 4; ++c) {
            QTest::addRow("quadrant %d cell (%d, %d)", q + 1, cells[c][0], cells[c][1])
                << q + 1 << cells[c][0] << cells[c][1] << QString::fromLatin1(table[q][c]);
        }
    }
    // With type 0 the cell's row and column are those of the plate, without doubling.
    QTest::newRow("whole plate P24") << 0 << 15 << 23 << "P24";
    QTest::newRow("whole plate B3") << 0 << 1 << 2 << "B3";
}

// Both ways: the cell's plate well, and the cell found again from that well.
void QPlateMapModelTest::mapping()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, well);
    const auto test = build();
    QPlateMapModel model(test, plate384, nullptr, type);
    const QList<CWellLocation> locations = model.locationsForIndexes({ model.index(row, column) });
    QCOMPARE(locations.size(), 1);
    QCOMPARE(locations.first().toString(), well);
    const QModelIndexList back = model.indexesForLocations({ CWellLocation(well) });
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().row(), row);
    QCOMPARE(back.first().column(), column);
    // The tooltip names the well on the plate, not the position within the quadrant. The line
    // break ends the compared text, so that a longer name such as O23 could not pass for O2.
    QVERIFY(model.data(back.first(), Qt::ToolTipRole)
                .toString()
                .startsWith(QStringLiteral("Well: ") + well + '\n'));
}

// The tooltip has four lines in a fixed order. A missing sample id or group leaves its label with
// nothing after it, and a missing concentration reads 0.000.
void QPlateMapModelTest::tooltip_data()
{
    QTest::addColumn<int>("plate");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("unknown with sample id")
        << plate96 << 0 << 2 << 4 << "Well: C5\nSample ID: S-03\nGroup: Unknown 1\nConc.: 0.000";
    QTest::newRow("control") << plate96 << 0 << 0 << 2
                             << "Well: A3\nSample ID: \nGroup: Control 1\nConc.: 400.000";
    // Concentrations have three decimals, so a third of 1000 reads 333.333.
    QTest::newRow("standard a third")
        << plate96 << 0 << 2 << 0 << "Well: C1\nSample ID: \nGroup: Standard 1\nConc.: 333.333";
    QTest::newRow("well without record")
        << plate96 << 0 << 7 << 11 << "Well: H12\nSample ID: \nGroup: \nConc.: 0.000";
    // Cell (0, 0) of quadrant 4 is plate well B2; cell (4, 5) of quadrant 3 is J11... (4*2+1, 5*2).
    QTest::newRow("quadrant 4 first cell")
        << plate384 << 4 << 0 << 0 << "Well: B2\nSample ID: \nGroup: \nConc.: 0.000";
    // Row 2 * 4 + 1 = 9 is J and column 2 * 8 = 16 is number 17, which gives J17.
    QTest::newRow("quadrant 3 unknown")
        << plate384 << 3 << 4 << 8 << "Well: J17\nSample ID: P-01\nGroup: Unknown 2\nConc.: 0.000";
    // Quadrant 2 shifts the column and not the row: row 2 * 1 = 2 is C and column 2 * 6 + 1 = 13
    // is number 14.
    QTest::newRow("quadrant 2 control")
        << plate384 << 2 << 1 << 6 << "Well: C14\nSample ID: \nGroup: Control 2\nConc.: 40.000";
}

void QPlateMapModelTest::tooltip()
{
    QFETCH(int, plate);
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, tooltip);
    const auto test = build();
    QPlateMapModel model(test, plate, nullptr, type);
    QCOMPARE(model.data(model.index(row, column), Qt::ToolTipRole).toString(), tooltip);
}

void QPlateMapModelTest::resetsOnlyForItsPlate()
{
    const auto test = build();
    // In quadrant 1 the cell (0, 0) is plate well A1, so the sample id written below to location
    // (0, 0) can be read at the same coordinates.
    QPlateMapModel large(test, plate384, nullptr, 1);
    QAbstractItemModelTester tester(&large, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&large, &QAbstractItemModel::modelReset);
    test->plates()->setSampleId(plate96, CWellLocation(0, 0), QStringLiteral("other plate"));
    // A reset makes views drop their selection, so a change on another plate must not cause one.
    QCOMPARE(resets.count(), 0);
    test->plates()->setSampleId(plate384, CWellLocation(0, 0), QStringLiteral("own plate"));
    // One edit on the shown plate gives exactly one reset, and the cell then answers with the new
    // record.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(large.data(large.index(0, 0), Qt::DisplayRole).value<CWellData>().sampleId(),
        QStringLiteral("own plate"));
    test->plates()->setPlateSize(plate384, CPlateData::Plate96);
    // Counts on from the reset above. Resizing may take more than one reset, so only a lower bound
    // is asked for.
    QVERIFY(resets.count() >= 2);
    // The quadrant view had eight rows before and keeps them on the smaller plate.
    QCOMPARE(large.rowCount(), 8);
}

void QPlateMapModelTest::followsRemovalOfItsPlate()
{
    const auto test = build();
    QPlateMapModel model(test, plate96, nullptr, 0);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Removed through a command, so that the undo stack can bring the plate back further down.
    QVERIFY(test->executeCommand(Commands::removePlate(plate96, test->plates())));
    // A model whose plate is gone becomes empty instead of showing its last contents.
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(resets.count() >= 1);
    test->undoStack()->undo();
    // The same model finds its plate again after the undo, without being made anew; A3 has its
    // control group back as well.
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).value<CWellData>().group().name(), control96());
}

// A quadrant view puts its number in front of the proposed name, as in "Q2 "; a whole-plate view
// adds nothing.
void QPlateMapModelTest::defaultGroupName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("groupType");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("whole plate standard") << 0 << int(CGroupData::Standard) << QString();
    QTest::newRow("quadrant 2 control") << 2 << int(CGroupData::Control) << "Q2 ";
    QTest::newRow("quadrant 4 unknown") << 4 << int(CGroupData::Unknown) << "Q4 ";
}

void QPlateMapModelTest::defaultGroupName()
{
    QFETCH(int, type);
    QFETCH(int, groupType);
    QFETCH(QString, prefix);
    const auto test = build();
    QPlateMapModel model(test, plate384, nullptr, type);
    const QString name = model.defaultGroupName(CGroupData::GroupType(groupType));
    const QString base = test->plates()->defaultGroupName(groupType);
    // Compares the prefix and the first three letters of the manager's own proposal, which leaves
    // the rest of the name free to differ. The name is printed on failure, since a bare false
    // would not show what was proposed.
    QVERIFY2(name.startsWith(prefix + base.left(3)), qPrintable(name));
    // Not the name of any existing group.
    QVERIFY(!test->plates()->groupNames().contains(name));
    if (prefix.isEmpty())
        QVERIFY(!name.startsWith(QLatin1Char('Q')));
}

// The view shows quadrant 2, yet the unknown group, which lies in quadrant 3, is listed too: the
// names come from the whole plate. Those of the 96-well plate do not appear.
void QPlateMapModelTest::groupNames()
{
    const auto test = build();
    QPlateMapModel model(test, plate384, nullptr, 2);
    QCOMPARE(model.groupNames(CGroupData::Standard), QStringList { standard384() });
    QCOMPARE(model.groupNames(CGroupData::Control), QStringList { control384() });
    QCOMPARE(model.groupNames(CGroupData::Unknown), QStringList { unknown384() });
}

void QPlateMapModelTest::dilutionModel_data()
{
    QTest::addColumn<int>("analyteCount");
    QTest::newRow("no analyte") << 0;
    QTest::newRow("fixture's two") << 2;
    QTest::newRow("three") << 3;
}

void QPlateMapModelTest::dilutionModel()
{
    QFETCH(int, analyteCount);
    // The case without analytes needs an empty document, since build() already brings two.
    auto test = analyteCount == 0 ? newTest() : build();
    // The empty document gets a plate, because the model below is made for plate 1.
    if (analyteCount == 0)
        test->plates()->addDefault();
    if (analyteCount == 3)
        test->analytes()->add(QStringLiteral("IL-10"));
    QPlateMapModel model(test, 1, nullptr, 0);
    // The shared pointer keeps the table alive. The tester is declared after it and so is
    // destroyed before it.
    const QSharedPointer<QAbstractItemModel> table = model.dilutionModel();
    QAbstractItemModelTester tester(table.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Analyte"));
    QCOMPARE(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("High Concentration"));
    QCOMPARE(table->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Action"));
    QCOMPARE(table->rowCount(), analyteCount);
    // Ids and names are matched by position, so table row n belongs to the nth entry of both
    // lists.
    const QList<int> ids = test->analytes()->ids();
    for (int row = 0; row < analyteCount; ++row) {
        QCOMPARE(table->index(row, 0).data().toString(), test->analytes()->names().at(row));
        QCOMPARE(table->index(row, 0).data(AnalyteIdRole).toInt(), ids.at(row));
        // The concentration cell carries the analyte's id as well, so an editor on that cell can
        // tell which analyte it changes without looking at its neighbour.
        QCOMPARE(table->index(row, 1).data(AnalyteIdRole).toInt(), ids.at(row));
        QCOMPARE(table->index(row, 1).data(Qt::EditRole).toDouble(), 1000.0);
        // Accepts 1000 with or without zero decimals. The anchors at both ends refuse anything
        // around the number, such as a unit or another digit.
        QVERIFY2(QRegularExpression(QStringLiteral("^1000(\\.0+)?$"))
                     .match(table->index(row, 1).data(Qt::DisplayRole).toString())
                     .hasMatch(),
            qPrintable(table->index(row, 1).data(Qt::DisplayRole).toString()));
        // The name column is fixed and the concentration column can be edited.
        QVERIFY(!(table->flags(table->index(row, 0)) & Qt::ItemIsEditable));
        QVERIFY(table->flags(table->index(row, 1)) & Qt::ItemIsEditable);
    }
    // A new pair every call.
    QVERIFY(model.dilutionModel() != table);
}

void QPlateMapModelTest::orderOfLocationsAndIndexes()
{
    const auto test = build();
    QPlateMapModel model(test, plate96, nullptr, 0);
    // Deliberately out of order and with an invalid index in second place, to show what the model
    // does with each.
    const QModelIndexList indexes
        = { model.index(3, 3), QModelIndex(), model.index(0, 11), model.index(1, 0), model.index(0, 0) };
    const QList<CWellLocation> locations = model.locationsForIndexes(indexes);
    // The invalid index is dropped, so five go in and four come out, and the rest keep the order
    // given instead of being sorted by well.
    QCOMPARE(locations,
        QList<CWellLocation>({ CWellLocation(QStringLiteral("D4")), CWellLocation(QStringLiteral("A12")),
            CWellLocation(QStringLiteral("B1")), CWellLocation(QStringLiteral("A1")) }));
    const QModelIndexList back = model.indexesForLocations(locations);
    // Going back gives the same order, which is why position 1, the invalid one, is missing from
    // the expected list.
    QCOMPARE(back, QModelIndexList({ indexes.at(0), indexes.at(2), indexes.at(3), indexes.at(4) }));
}

// The last column names the wells that must be emptied by the call. Free wells such as E7 and H12
// are never listed there, since they have nothing to clear.
void QPlateMapModelTest::resetWells_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QStringList>("cells"); // whole-plate cells of the 96-well plate
    QTest::addColumn<QStringList>("cleared");
    QTest::newRow("only free wells") << true << QStringList { "E7", "H12" } << QStringList();
    QTest::newRow("grouped among free")
        << true << QStringList { "E7", "A3", "C5" } << QStringList { "A3", "C5" };
    QTest::newRow("without permission 104") << false << QStringList { "A3", "C5" } << QStringList();
}

void QPlateMapModelTest::resetWells()
{
    QFETCH(bool, permitted);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, cleared);
    auto policy = QSharedPointer<PermissionPolicy>::create();
    // Sets the permission explicitly in both directions, so the permitted and the refused run
    // differ in this one value.
    policy->setPermission(SecurityPolicy::EditLayout, permitted);
    const auto test = build(policy);
    QPlateMapModel model(test, plate96, nullptr, 0);
    QModelIndexList indexes;
    for (const QString& cell : std::as_const(cells))
        indexes.append(model.index(CWellLocation(cell).row(), CWellLocation(cell).column()));
    // A copy of the whole plate, not the pointer, because the plate behind the pointer is about to
    // change.
    const CPlateData before = *test->plates()->byId(plate96);
    model.resetWells(indexes);
    // However many wells are cleared, they make one command and so one undo step. With nothing to
    // clear, or without the permission, the stack stays empty.
    QCOMPARE(test->undoStack()->count(), cleared.isEmpty() ? 0 : 1);
    for (const QString& cell : std::as_const(cells)) {
        const CWellData well = test->plates()->byId(plate96)->well(CWellLocation(cell));
        // A well must be blank afterwards if it was cleared or was blank before. E7 in the mixed
        // case is blank for the second reason, A3 for the first.
        QCOMPARE(well.group().type() == CGroupData::Blank,
            cleared.contains(cell) || before.well(CWellLocation(cell)).group().type() == CGroupData::Blank);
    }
    // Without a command there is nothing to undo, so the rest applies to real clearings only.
    if (cleared.isEmpty())
        return;
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Clear Wells"));
    test->undoStack()->undo();
    // Compares complete wells, so the undo has to bring back the other contents of the record
    // along with the group.
    for (const QString& cell : std::as_const(cleared))
        QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation(cell)), before.well(CWellLocation(cell)));
}

QTEST_MAIN(QPlateMapModelTest)
#include "tst_qplatemapmodel.moc"

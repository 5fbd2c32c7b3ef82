/*
 * Checks the item class behind the well tables: its role numbers, its constructors, the values it
 * reports when nothing is set, its typed setters, and its flag and strike-out marks. Each test
 * slot builds its own items and models, so the slots share no state and need no order among
 * themselves. The flag test looks at final values, while the signal-counting test puts the item in
 * a model to see how many writes happen. The last test places a formatting proxy between a model
 * and a new item, to show which values the item takes over from an index.
 */
#include "CWellData.h"
#include "CWellLocation.h"
#include "CustomDataRole.h"
#include "WellDataItem.h"

#include <QIdentityProxyModel>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

QIcon solidIcon(const QColor& color)
{
    // A new pixmap has undefined content until it is filled, and it needs the GUI application that
    // QTEST_MAIN creates before the slots run.
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Formats numbers for display, as the display-format proxy does.
class FormattingProxy : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        // Only a double under the display role becomes text, so 1.23456 turns into "1.23".
        // Integers, strings and values under other roles pass through unchanged.
        if (role == Qt::DisplayRole && value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'f', 2);
        return value;
    }
};

} // namespace

class TestWellDataItem : public QObject
{
    Q_OBJECT

private slots:
    void roleNumbers_data();
    void roleNumbers();
    void constructors();
    void defaultsWithoutValues();
    void columnNameIgnoresEmpty();
    void typedValues();
    void flagMarking();
    void markingWritesOnlyChanges();
    void strikeOut();
    void indexConstructor();
};

void TestWellDataItem::roleNumbers_data()
{
    // The column names and types must match the QFETCH calls in roleNumbers().
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("number");
    // The cast to int is needed because the streamed type must be the column's type. The expected
    // number is a literal, so renumbering the enum makes the row fail.
    QTest::newRow("WellDataRole") << int(WellDataRole) << 356;
    QTest::newRow("ReplicateRole") << int(ReplicateRole) << 357;
    QTest::newRow("CurveColorRole") << int(CurveColorRole) << 358;
    QTest::newRow("PlateIdRole") << int(PlateIdRole) << 359;
    // The numbers have gaps, here from 359 to 362, so they cannot be found by counting the rows.
    QTest::newRow("AnalyteNameRole") << int(AnalyteNameRole) << 362;
    QTest::newRow("ColumnNameRole") << int(ColumnNameRole) << 363;
    QTest::newRow("AnalyteIdRole") << int(AnalyteIdRole) << 365;
    QTest::newRow("WellLocationRole") << int(WellLocationRole) << 366;
    QTest::newRow("FlaggedRole") << int(FlaggedRole) << 367;
    QTest::newRow("ExcludedRole") << int(ExcludedRole) << 368;
    QTest::newRow("FlagStateRole") << int(FlagStateRole) << 369;
    QTest::newRow("UnitsRole") << int(UnitsRole) << 370;
    QTest::newRow("PrecisionRole") << int(PrecisionRole) << 371;
    QTest::newRow("GroupDataRole") << int(GroupDataRole) << 373;
    QTest::newRow("FormatRuleRole") << int(FormatRuleRole) << 374;
    QTest::newRow("MaxValueRole") << int(MaxValueRole) << 375;
    QTest::newRow("MaxLengthRole") << int(MaxLengthRole) << 376;
    QTest::newRow("ChartPointRole") << int(ChartPointRole) << 377;
    QTest::newRow("ResultFlagRole") << int(ResultFlagRole) << 378;
    QTest::newRow("PasteFirstRole") << int(PasteFirstRole) << 379;
    QTest::newRow("PasteNextRole") << int(PasteNextRole) << 380;
    QTest::newRow("PasteLastRole") << int(PasteLastRole) << 381;
}

void TestWellDataItem::roleNumbers()
{
    QFETCH(int, role);
    QFETCH(int, number);
    // Stored files and other programs' item data rely on these numbers.
    QCOMPARE(role, number);
    // Qt keeps the roles below Qt::UserRole (256) for itself; a number above it cannot clash with
    // a built-in role.
    QVERIFY(role > Qt::UserRole);
}

void TestWellDataItem::constructors()
{
    WellDataItem empty;
    // Custom item types start at QStandardItem::UserType, which is 1000, so 1001 tells these items
    // from plain ones.
    QCOMPARE(empty.type(), 1001);
    QVERIFY(!empty.data(Qt::DisplayRole).isValid());

    WellDataItem named(2.5, "Response");
    QCOMPARE(named.data(Qt::DisplayRole).toDouble(), 2.5);
    QCOMPARE(named.columnName(), QStringLiteral("Response"));

    WellDataItem unnamed(QStringLiteral("x"), QString());
    // An empty name leaves the role unset: the variant is invalid rather than an empty string.
    QVERIFY(!unnamed.data(ColumnNameRole).isValid());

    WellDataItem withIcon(QStringLiteral("A1"), "Well", solidIcon(Qt::red));
    QVERIFY(!withIcon.icon().isNull());
    QCOMPARE(withIcon.type(), 1001);
}

void TestWellDataItem::defaultsWithoutValues()
{
    WellDataItem item;
    // -1 means that no analyte is set, because 0 is an id that can be stored, as typedValues()
    // shows.
    QCOMPARE(item.analyteId(), -1);
    QCOMPARE(item.plateId(), 0);
    QVERIFY(!item.isFlagged());
    QVERIFY(!item.isExcluded());
    QCOMPARE(item.analyteName(), QString());
    // An unset location reads as row 0, column 0, the same numbers as well A1, so they alone do
    // not tell the two apart.
    const CWellLocation location = item.wellLocation();
    QCOMPARE(location.row(), 0);
    QCOMPARE(location.column(), 0);
}

void TestWellDataItem::columnNameIgnoresEmpty()
{
    WellDataItem item(1, "Mean");
    item.setColumnName(QString());
    QCOMPARE(item.columnName(), QStringLiteral("Mean"));
    item.setColumnName("CV");
    QCOMPARE(item.columnName(), QStringLiteral("CV"));
}

void TestWellDataItem::typedValues()
{
    WellDataItem item;
    // Zero must be kept as a real id and not fall back to the default of -1.
    item.setAnalyteId(0);
    QCOMPARE(item.analyteId(), 0);
    item.setAnalyteName("IL-6");
    QCOMPARE(item.data(AnalyteNameRole).toString(), QStringLiteral("IL-6"));
    item.setPlateId(3);
    QCOMPARE(item.plateId(), 3);
    item.setExcluded(true);
    QVERIFY(item.isExcluded());
    item.setReplicate(true);
    QCOMPARE(item.data(ReplicateRole), QVariant(true));

    item.setWellLocation(CWellLocation(2, 5));
    // The role holds the location object itself, not its text.
    QCOMPARE(item.data(WellLocationRole).typeId(), QMetaType::fromType<CWellLocation>().id());
    QCOMPARE(item.wellLocation(), CWellLocation(2, 5));
    // Row and column count from zero: row 2 is the letter C and column 5 is shown as 6.
    QCOMPARE(item.wellLocation().toString(), QStringLiteral("C6"));

    CWellData well;
    well.setSampleId("S-17");
    well.setResponse(123.25, 1);
    item.setWellData(well);
    const QVariant stored = item.data(WellDataRole);
    QCOMPARE(QString(stored.typeName()), QStringLiteral("CWellData"));
    QCOMPARE(stored.value<CWellData>(), well);

    item.alignRight();
    // 130 is Qt::AlignRight (2) combined with Qt::AlignVCenter (128).
    QCOMPARE(item.data(Qt::TextAlignmentRole).toInt(), 130);
}

void TestWellDataItem::flagMarking()
{
    const QIcon first = solidIcon(Qt::red);
    const QIcon second = solidIcon(Qt::blue);
    WellDataItem item(1.0, "Response");
    item.setFlag("High CV", first);
    QVERIFY(item.isFlagged());
    QCOMPARE(item.toolTip(), QStringLiteral("High CV"));
    // Copies of an icon share its cache key, so comparing keys shows whether the icon was kept
    // without comparing pixels.
    const qint64 firstKey = item.icon().cacheKey();

    // A second rule replaces the text but keeps the first icon.
    item.setFlag("Outside range", second);
    QCOMPARE(item.toolTip(), QStringLiteral("Outside range"));
    QCOMPARE(item.icon().cacheKey(), firstKey);

    item.clearFlag();
    QVERIFY(!item.isFlagged());
    QVERIFY(item.toolTip().isEmpty());
    QVERIFY(item.icon().isNull());
}

void TestWellDataItem::markingWritesOnlyChanges()
{
    QStandardItemModel model;
    // The model takes ownership of the item on appendRow(). Without a model the item has nothing
    // to emit dataChanged.
    auto* item = new WellDataItem(1.0, "Response");
    model.appendRow(item);
    QSignalSpy changed(&model, &QStandardItemModel::dataChanged);

    item->clearFlag();
    QCOMPARE(changed.count(), 0);

    item->setFlag("High CV", solidIcon(Qt::red));
    // Each changed role emits its own signal: flag state, tool tip and icon make three.
    QCOMPARE(changed.count(), 3);
    item->setFlag("High CV", solidIcon(Qt::blue));
    // The text is the same and the first icon stays, so nothing is written even though another
    // icon is passed.
    QCOMPARE(changed.count(), 3);

    item->clearFlag();
    // Clearing resets the same three values, which takes the count from 3 to 6.
    QCOMPARE(changed.count(), 6);
    item->clearFlag();
    QCOMPARE(changed.count(), 6);
}

void TestWellDataItem::strikeOut()
{
    WellDataItem item(1.0, "Response");
    // The bold font shows that striking out changes one attribute and keeps the rest of the font.
    QFont bold;
    bold.setBold(true);
    item.setFont(bold);
    item.setStrikeOut();
    QVERIFY(item.font().strikeOut());
    QVERIFY(item.font().bold());
    item.clearStrikeOut();
    QVERIFY(!item.font().strikeOut());
    QVERIFY(item.font().bold());
}

void TestWellDataItem::indexConstructor()
{
    QStandardItemModel model;
    auto* source = new WellDataItem(1.23456, "Conc");
    source->setAnalyteId(2);
    source->setAnalyteName("TNF");
    source->setData("pg/mL", UnitsRole);
    source->setData("BLOQ", ResultFlagRole);
    source->setCheckState(Qt::Checked);
    // This value is set on the source only to show that it is not copied.
    source->setData(4, PlateIdRole);
    model.appendRow(source);
    FormattingProxy proxy;
    proxy.setSourceModel(&model);

    // The item reads through the proxy, so it receives the formatted text "1.23" and not the
    // double 1.23456.
    WellDataItem copy(proxy.index(0, 0));
    QCOMPARE(copy.data(Qt::DisplayRole).toString(), QStringLiteral("1.23"));
    QCOMPARE(copy.columnName(), QStringLiteral("Conc"));
    QCOMPARE(copy.analyteId(), 2);
    QCOMPARE(copy.analyteName(), QStringLiteral("TNF"));
    QCOMPARE(copy.data(UnitsRole).toString(), QStringLiteral("pg/mL"));
    QCOMPARE(copy.data(ResultFlagRole).toString(), QStringLiteral("BLOQ"));
    QCOMPARE(copy.checkState(), Qt::Checked);
    // Only the listed roles travel; roles the source does not answer stay empty.
    QVERIFY(!copy.data(PlateIdRole).isValid());
    QVERIFY(!copy.data(Qt::TextAlignmentRole).isValid());
    QVERIFY(!copy.data(Qt::FontRole).isValid());

    // Braces are needed here: with parentheses the line would declare a function. An invalid index
    // gives an item without values.
    WellDataItem fromNothing { QModelIndex() };
    QVERIFY(!fromNothing.data(Qt::DisplayRole).isValid());
    QCOMPARE(fromNothing.analyteId(), -1);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestWellDataItem)
#include "tst_welldataitem.moc"

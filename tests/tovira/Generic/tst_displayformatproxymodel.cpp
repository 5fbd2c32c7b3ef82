/*
 * Checks the proxy that shows the cells of a results model by the format rules of a test, with one
 * test object and one source model shared by the test functions. The column name and analyte kept
 * as roles on a source item decide which rule applies; a cell without a column name is shown as
 * the source gives it. Each function lays its own proxy over the shared model. Functions that
 * change the shared data put it back before they end, since Qt runs them in the order declared and
 * they compare exact texts.
 */
#include "../DataClasses/CurveFixture.h"
#include "CAnalytes.h"
#include "CTest.h"
#include "CustomDataRole.h"
#include "DisplayFormatProxyModel.h"
#include "FormatRule.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace CurveFixture;

namespace {

// An empty column name or a negative analyte id leaves its role unset, which is how the tests make
// cells without a rule or without an analyte. The units and the precision of 9 differ from those
// the tests give the analyte, so a comparison shows whether the proxy or the source answered.
QStandardItem* valueCell(const QVariant& value, const QString& columnName, int analyteId)
{
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    if (!columnName.isEmpty())
        item->setData(columnName, ColumnNameRole);
    if (analyteId >= 0)
        item->setData(analyteId, AnalyteIdRole);
    item->setData(QStringLiteral("source units"), UnitsRole);
    item->setData(9, PrecisionRole);
    return item;
}

} // namespace

class TestDisplayFormatProxyModel : public QObject
{
    Q_OBJECT

    QSharedPointer<CTest> m_test;
    int m_analyte = -1;
    QStandardItemModel m_source;

private slots:
    void initTestCase()
    {
        startUpLikeTheProgram();
        m_test
            = QSharedPointer<CTest>::create(nullptr, instrumentConfiguration(), userConfiguration(), false);
        m_analyte = m_test->analytes()->add(QStringLiteral("IL-6"));
        m_test->analytes()->setUnits(m_analyte, QStringLiteral("pg/mL"));
        m_test->setDataType(QStringLiteral("Generic"));
        m_test->analytes()->setPrecision(m_analyte, 4);
        // Row 0 belongs to the analyte and row 1 to none; the last cell of both has no column
        // name. The model takes ownership of the items.
        m_source.appendRow({ valueCell(12.3456789, QStringLiteral("Result"), m_analyte),
            valueCell(1234.5678, QStringLiteral("Response"), m_analyte),
            valueCell(0.5, QString(), m_analyte) });
        m_source.appendRow({ valueCell(0.25, QStringLiteral("Recovery"), -1),
            valueCell(2.0, QStringLiteral("Result"), -1), valueCell(QStringLiteral("text"), QString(), -1) });
    }

    void modelIsSound()
    {
        DisplayFormatProxyModel proxy(m_test);
        proxy.setSourceModel(&m_source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_test->analytes()->setUnits(m_analyte, QStringLiteral("ng/mL"));
        // The added row is row 2, so removing row 2 brings back the two rows the later functions
        // expect, while the tester watches the proxy pass on both changes.
        m_source.appendRow({ valueCell(1.0, QStringLiteral("Result"), m_analyte),
            valueCell(2.0, QString(), -1), valueCell(3.0, QString(), -1) });
        m_source.removeRow(2);
        m_test->analytes()->setUnits(m_analyte, QStringLiteral("pg/mL"));
    }

    void cellsByTheirRule()
    {
        DisplayFormatProxyModel proxy(m_test);
        proxy.setSourceModel(&m_source);
        const QModelIndex result = proxy.index(0, 0);
        QCOMPARE(result.data().toString(), QStringLiteral("12.3457"));
        QCOMPARE(result.data(UnitsRole).toString(), QStringLiteral("pg/mL"));
        QCOMPARE(result.data(PrecisionRole).toInt(), 4);
        QCOMPARE(result.data(MaxValueRole).toDouble(), -1.0);
        QCOMPARE(result.data(MaxLengthRole).toInt(), -1);
        const FormatRule rule = result.data(FormatRuleRole).value<FormatRule>();
        QVERIFY(rule.isUnitized());
        QCOMPARE(rule.precision(), 4);
        // Editing and other roles still reach the source.
        QCOMPARE(result.data(Qt::EditRole).toDouble(), 12.3456789);

        const QModelIndex response = proxy.index(0, 1);
        // The analyte's precision of 4 would give 1234.5678, so this column follows another rule,
        // which also leaves the units to the source.
        QCOMPARE(response.data().toString(), QStringLiteral("1234.57"));
        QCOMPARE(response.data(UnitsRole).toString(), QStringLiteral("source units"));

        // Without an analyte the data type's own rule applies.
        QCOMPARE(proxy.index(1, 0).data().toString(), QStringLiteral("25.0%"));
        QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("2.00"));
        QCOMPARE(proxy.index(1, 1).data(UnitsRole).toString(), QStringLiteral("source units"));
    }

    void cellsWithoutColumnNamePassThrough()
    {
        DisplayFormatProxyModel proxy(m_test);
        proxy.setSourceModel(&m_source);
        for (int row : { 0, 1 }) {
            const QModelIndex plain = proxy.index(row, 2);
            const QModelIndex source = m_source.index(row, 2);
            for (int role : { int(Qt::DisplayRole), int(UnitsRole), int(PrecisionRole), int(FormatRuleRole),
                     int(MaxValueRole), int(MaxLengthRole) })
                QCOMPARE(plain.data(role), source.data(role));
        }
    }

    void changedRulesAnnounceEveryCell()
    {
        DisplayFormatProxyModel proxy(m_test);
        proxy.setSourceModel(&m_source);
        // The spy is attached after the source model is set, so it counts just what the change of
        // precision causes: one signal from the first cell to the last, for the display role
        // alone.
        QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
        m_test->analytes()->setPrecision(m_analyte, 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), proxy.index(0, 0));
        QCOMPARE(
            changed.first().at(1).toModelIndex(), proxy.index(proxy.rowCount() - 1, proxy.columnCount() - 1));
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int> { Qt::DisplayRole });
        QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("12.3"));
        m_test->analytes()->setPrecision(m_analyte, 4);
    }
};

QTEST_MAIN(TestDisplayFormatProxyModel)
#include "tst_displayformatproxymodel.moc"

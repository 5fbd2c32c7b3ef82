/*
 * Checks two small value classes, one for a titled list of values with an integer kind and one for
 * a well left out for an analyte with a reason. Each slot builds its own objects and shares
 * nothing, so the slots can run in any order.
 */
#include "ExcludedWell.h"
#include "MetadataField.h"

#include <QTest>

class TestMetadataField : public QObject
{
    Q_OBJECT

private slots:
    void fields();
    void tableLayout();
    void excludedWell();
};

void TestMetadataField::fields()
{
    const MetadataField empty;
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.kind(), 0);
    QVERIFY(empty.firstValue().isEmpty());

    const MetadataField single("Operator", "Ann");
    QCOMPARE(single.kind(), 0);
    QCOMPARE(single.firstValue(), QStringLiteral("Ann"));
    QVERIFY(!single.isEmpty());

    MetadataField field("Notes", { "a", "b" }, 2);
    // Taking a value also removes it: "a" is gone before the two appending calls, which is why the
    // list ends as b, c, d, e.
    QCOMPARE(field.takeFirstValue(), QStringLiteral("a"));
    QCOMPARE(field.values(), QStringList { "b" });
    field.addValue("c");
    field.appendValues({ "d", "e" });
    QCOMPARE(field.values(), (QStringList { "b", "c", "d", "e" }));
    field.setKind(1);
    QCOMPARE(field.kind(), 1);

    MetadataField label("Label only", QStringList(), 0);
    QVERIFY(label.isEmpty());
    // Taking from an empty list has to give an empty string instead of failing.
    QVERIFY(label.takeFirstValue().isEmpty());
}

void TestMetadataField::tableLayout()
{
    // The table convention: titles up to the first "\n", then rows separated by "\n".
    const MetadataField table("Checks", { "Test", "Result", "\n", "A", "pass", "\n", "B", "fail" }, 1);
    // One empty row is there from the start, so last() is valid for the first title. The two "\n"
    // entries open rows 1 and 2, which makes 3.
    QList<QStringList> rows { {} };
    for (const QString& value : table.values()) {
        if (value == QLatin1String("\n"))
            rows.append(QStringList());
        else
            rows.last().append(value);
    }
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), (QStringList { "Test", "Result" }));
    QCOMPARE(rows.at(2), (QStringList { "B", "fail" }));
}

void TestMetadataField::excludedWell()
{
    const ExcludedWell first(1, CWellLocation("C4"), "bubble");
    const ExcludedWell second(2, CWellLocation("C4"), QString());
    QCOMPARE(first.analyteId(), 1);
    QCOMPARE(first.well(), second.well());
    QCOMPARE(first.reason(), QStringLiteral("bubble"));
    QCOMPARE(second.analyteId(), 2);
    QVERIFY(second.reason().isEmpty());
}

QTEST_GUILESS_MAIN(TestMetadataField)
#include "tst_metadatafield.moc"

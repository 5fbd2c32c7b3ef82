#include "ColumnSetting.h"

#include <QDataStream>
#include <QTest>

class TestColumnSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<ColumnSetting>("ColumnSetting"); }

    void defaults()
    {
        const ColumnSetting setting;
        QCOMPARE(setting.visualIndex(), 0);
        QVERIFY(!setting.isHidden());
        QVERIFY(!setting.isSortSection());
        QCOMPARE(setting.sortOrder(), Qt::AscendingOrder);
    }

    void storedForm_data()
    {
        QTest::addColumn<int>("visualIndex");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("sortSection");
        QTest::addColumn<int>("sortOrder");
        QTest::newRow("default") << 0 << false << false << 0;
        QTest::newRow("descending sort column") << 4 << false << true << 1;
        QTest::newRow("hidden far right") << 70000 << true << false << 0;
        QTest::newRow("negative index") << -1 << true << true << 1;
    }
    void storedForm()
    {
        QFETCH(int, visualIndex);
        QFETCH(bool, hidden);
        QFETCH(bool, sortSection);
        QFETCH(int, sortOrder);
        ColumnSetting setting;
        setting.setVisualIndex(visualIndex);
        setting.setHidden(hidden);
        setting.setSortSection(sortSection);
        setting.setSortOrder(Qt::SortOrder(sortOrder));

        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << setting;
        QByteArray expected;
        QDataStream reference(&expected, QIODevice::WriteOnly);
        reference.setVersion(QDataStream::Qt_5_6);
        reference << qint32(visualIndex) << hidden << sortSection << qint8(sortOrder);
        QCOMPARE(bytes, expected);
        QCOMPARE(bytes.size(), 4 + 1 + 1 + 1);
        QCOMPARE(int(bytes.back()), sortOrder);

        ColumnSetting back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back, setting);
        QCOMPARE(int(back.sortOrder()), sortOrder);
    }

    void variantRoundTripKeepsCallersVersion()
    {
        ColumnSetting setting;
        setting.setVisualIndex(3);
        setting.setSortOrder(Qt::DescendingOrder);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << QVariant::fromValue(setting) << 1.5f;
        QCOMPARE(out.version(), int(QDataStream::Qt_6_0));

        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        QVariant back;
        float after = 0;
        in >> back >> after;
        QCOMPARE(in.version(), int(QDataStream::Qt_6_0));
        QCOMPARE(back.value<ColumnSetting>(), setting);
        QCOMPARE(after, 1.5f);
    }
};

QTEST_MAIN(TestColumnSetting)
#include "tst_columnsetting.moc"

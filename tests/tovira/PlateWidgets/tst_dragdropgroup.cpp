// The group drag format carries exactly the group's name in UTF-8.

#include "DragDropGroup.h"
#include "NewGroupMode.h"

#include <QMetaEnum>
#include <QMimeData>
#include <QTest>

#include <memory>

// Checks the drag format of a group name and the meta-object registration of the new-group mode,
// without any widget. Names packed into a QMimeData must give the exact expected bytes and unpack
// to the same name, while plain text must be refused.
class DragDropGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void foreignData();
    void newGroupModeIsRegistered();
};

void DragDropGroupTest::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QStringLiteral("Standard 1") << QByteArray("Standard 1");
    // The non-ASCII row separates UTF-8 from a one-byte encoding: ä must become the two bytes C3
    // A4 and α the bytes CE B1.
    QTest::newRow("non-ASCII") << QStringLiteral("Stä α") << QByteArray("St\xc3\xa4 \xce\xb1");
    QTest::newRow("ampersand") << QStringLiteral("A&B") << QByteArray("A&B");
}

void DragDropGroupTest::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(name));
    QCOMPARE(data->formats(), QStringList({ QStringLiteral("DragDropGroup") }));
    QCOMPARE(data->data(QStringLiteral("DragDropGroup")), bytes);
    QVERIFY(DragDropGroup::canUnpack(data.get()));
    QCOMPARE(DragDropGroup::unpack(data.get()), name);
}

void DragDropGroupTest::foreignData()
{
    QMimeData text;
    text.setText(QStringLiteral("Standard 1"));
    QVERIFY(!DragDropGroup::canUnpack(&text));
    QVERIFY(DragDropGroup::unpack(&text).isEmpty());
    QVERIFY(!DragDropGroup::canUnpack(nullptr));
}

void DragDropGroupTest::newGroupModeIsRegistered()
{
    const QMetaEnum modes = QMetaEnum::fromType<GroupOptions::NewGroupMode>();
    // The key count makes an added mode fail here, so its number gets considered.
    QCOMPARE(modes.keyCount(), 2);
    QCOMPARE(modes.keyToValue("NewGroup"), 0);
    QCOMPARE(modes.keyToValue("Append"), 1);
}

// QMimeData and QMetaEnum need no GUI application.
QTEST_GUILESS_MAIN(DragDropGroupTest)
#include "tst_dragdropgroup.moc"

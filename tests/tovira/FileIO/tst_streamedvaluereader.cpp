// The checked reader of streamed values: it reads back what Qt's own writer wrote, and refuses bytes
// whose types, nesting or counts go past what it was given or past the bytes there are.

#include "StreamedValueReader.h"

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QTest>

#include <memory>

using V = StreamedValueReader;

namespace {

// Every type the reader knows, nested up to two levels below the outermost value, maps of up to four
// entries, and wells of no kind: a user type named "Tag" holding one qint32.
std::unique_ptr<V> everything()
{
    return std::make_unique<V>(
        QList<V::Type> { V::Invalid, V::Bool, V::Int, V::UInt, V::LongLong, V::ULongLong, V::Double, V::Char,
            V::Map, V::List, V::String, V::StringList, V::ByteArray, V::Date, V::Time, V::DateTime, V::Point,
            V::Color, V::User },
        2, 4, [](const QByteArray& name, QDataStream& stream, QVariant* value) {
            if (name != QByteArrayLiteral("Tag"))
                return false;
            qint32 tag = 0;
            stream >> tag;
            *value = tag;
            return true;
        });
}

// Plain values only, as in a chunk of a test file.
std::unique_ptr<V> plain()
{
    return std::make_unique<V>(QList<V::Type> { V::Invalid, V::Int, V::Double, V::String, V::StringList });
}

// A value as Qt writes it in a version-17 stream.
QByteArray qtBytes(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(17);
    stream << value;
    return bytes;
}

// Raw stream words, big-endian as a QDataStream writes them.
QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (quint32 value : values)
        stream << value;
    return bytes;
}

// Type id and a clear null flag.
QByteArray typeFront(quint32 type)
{
    QByteArray bytes = words({ type });
    bytes.append(char(0));
    return bytes;
}

bool readOne(const V& reader, const QByteArray& bytes, QVariant* value)
{
    QDataStream stream(bytes);
    stream.setVersion(17);
    return reader.read(stream, value);
}

QVariant nested(int levels)
{
    QVariant value = 1;
    for (int i = 0; i < levels; ++i)
        value = QVariantList { value };
    return value;
}

} // namespace

class TestStreamedValueReader : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatQtWrites_data();
    void readsWhatQtWrites();
    void refuses_data();
    void refuses();
    void lists_data();
    void lists();
};

void TestStreamedValueReader::readsWhatQtWrites_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("int") << QVariant(-7);
    QTest::newRow("uint") << QVariant(4000000000u);
    QTest::newRow("long long") << QVariant(-(qlonglong(1) << 40));
    QTest::newRow("unsigned long long") << QVariant(qulonglong(1) << 63);
    QTest::newRow("double") << QVariant(0.1);
    QTest::newRow("char") << QVariant(QChar(0x00e9));
    QTest::newRow("string") << QVariant(QStringLiteral("IL-6 \u00b5g"));
    QTest::newRow("empty string") << QVariant(QString(""));
    QTest::newRow("string list") << QVariant(QStringList { "a", "", "c" });
    QTest::newRow("byte array") << QVariant(QByteArray("\0\1x", 3));
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
    QTest::newRow("time") << QVariant(QTime(23, 59, 58, 7));
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2023, 7, 1), QTime(8, 30), Qt::UTC));
    QTest::newRow("point") << QVariant(QPoint(-3, 12));
    QTest::newRow("colour") << QVariant(QColor(10, 20, 30, 40));
    QTest::newRow("list at the deepest") << nested(2);
    QTest::newRow("map of lists") << QVariant(
        QVariantMap { { "points", QVariantList { QPoint(1, 2) } }, { "n", 3 } });
    QTest::newRow("map of four") << QVariant(QVariantMap { { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 } });
}

// The value and its type come back as they went in.
void TestStreamedValueReader::readsWhatQtWrites()
{
    QFETCH(QVariant, value);
    QVariant read;
    QVERIFY(readOne(*everything(), qtBytes(value), &read));
    QCOMPARE(read.metaType(), value.metaType());
    QCOMPARE(read, value);
}

void TestStreamedValueReader::refuses_data()
{
    QTest::addColumn<bool>("plainOnly"); // the reader of plain values, else the one of every type
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no bytes") << false << QByteArray();
    QTest::newRow("type without its null flag") << false << words({ V::Int });
    QTest::newRow("int cut short") << false << qtBytes(5).left(7);
    QTest::newRow("string longer than its bytes") << false << typeFront(V::String) + words({ 200 }) + "ab";
    QTest::newRow("unknown type") << false << typeFront(13) + words({ 0 });
    QTest::newRow("type id past every known one") << false << typeFront(0xffffffffu) + words({ 0 });
    QTest::newRow("type not taken") << true << qtBytes(QPoint(1, 1));
    QTest::newRow("list where only plain values go") << true << qtBytes(QVariantList { 1 });
    QTest::newRow("user type where none goes") << true << typeFront(V::User) + qtBytes(QByteArray("Tag"));
    QTest::newRow("user type of another name")
        << false << typeFront(V::User) + words({ 4 }) + QByteArray("Evil") + words({ 1 });
    QTest::newRow("string list claiming more strings than bytes")
        << false << typeFront(V::StringList) + words({ 3 }) + words({ 0, 0 });
    QTest::newRow("string list claiming two billion strings")
        << false << typeFront(V::StringList) + words({ 0x7ffffff0u, 0, 0 });
    QTest::newRow("list claiming four billion values")
        << false << typeFront(V::List) + words({ 0xffffffffu }) + qtBytes(1);
    QTest::newRow("map claiming more entries than bytes")
        << false << typeFront(V::Map) + words({ 3 }) + words({ 0 }) + qtBytes(1);
    QTest::newRow("map of five entries")
        << false << qtBytes(QVariantMap { { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 }, { "e", 5 } });
    QTest::newRow("lists nested too deep") << false << qtBytes(nested(3));
    QTest::newRow("list cut inside") << false << qtBytes(QVariantList { 1, 2, 3 }).chopped(2);
}

void TestStreamedValueReader::refuses()
{
    QFETCH(bool, plainOnly);
    QFETCH(QByteArray, bytes);
    QVariant value;
    QVERIFY(!readOne(plainOnly ? *plain() : *everything(), bytes, &value));
}

void TestStreamedValueReader::lists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count"); // values read, -1 when the list is refused
    QByteArray three = words({ 3 }) + qtBytes(1) + qtBytes(2.5) + qtBytes(QStringLiteral("x"));
    QTest::newRow("three values") << three << 3;
    QTest::newRow("none") << words({ 0 }) << 0;
    QTest::newRow("an invalid value") << words({ 1 }) + qtBytes(QVariant()) << 1;
    QTest::newRow("no count") << QByteArray() << -1;
    QTest::newRow("negative count") << words({ 0xffffffffu }) << -1;
    QTest::newRow("count past what the bytes can hold") << words({ 0x7fffffffu }) + qtBytes(1) << -1;
    QTest::newRow("fewer values than counted") << words({ 4 }) + three.mid(4) << -1;
    QTest::newRow("bytes after the values") << three + QByteArray(1, '\0') << -1;
    QTest::newRow("a value not taken") << words({ 2 }) + qtBytes(1) + qtBytes(true) << -1;
}

// A count and its values, which must end with the bytes.
void TestStreamedValueReader::lists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QVariantList values;
    QCOMPARE(plain()->readList(bytes, QDataStream::Qt_5_6, &values), count >= 0);
    if (count >= 0)
        QCOMPARE(values.size(), count);
}

QTEST_APPLESS_MAIN(TestStreamedValueReader)
#include "tst_streamedvaluereader.moc"

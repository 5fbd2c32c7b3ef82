/*
 * Decodes untrusted QVariant bytes by recursive descent. Both public entry points start at depth 0
 * in the private read, which takes the id and null flag, checks the id against the accepted set
 * and then picks a branch for the payload. Containers call back into that read one level deeper,
 * so the same checks hold at every level. A failure returns false straight up through all levels
 * and leaves the stream wherever it stopped, so the caller cannot resume from it.
 */
#include "StreamedValueReader.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QStringList>
#include <QTime>

namespace {

// The type a plain value of the stream is loaded as; invalid for the types read element by element.
QMetaType plainType(StreamedValueReader::Type type)
{
    // Maps by C++ type because the ids in the stream follow Qt 5 numbering, which the running Qt
    // need not share.
    switch (type) {
    case StreamedValueReader::Bool:
        return QMetaType::fromType<bool>();
    case StreamedValueReader::Int:
        return QMetaType::fromType<int>();
    case StreamedValueReader::UInt:
        return QMetaType::fromType<uint>();
    case StreamedValueReader::LongLong:
        return QMetaType::fromType<qlonglong>();
    case StreamedValueReader::ULongLong:
        return QMetaType::fromType<qulonglong>();
    case StreamedValueReader::Double:
        return QMetaType::fromType<double>();
    case StreamedValueReader::Char:
        return QMetaType::fromType<QChar>();
    case StreamedValueReader::String:
        return QMetaType::fromType<QString>();
    case StreamedValueReader::ByteArray:
        return QMetaType::fromType<QByteArray>();
    case StreamedValueReader::Date:
        return QMetaType::fromType<QDate>();
    case StreamedValueReader::Time:
        return QMetaType::fromType<QTime>();
    case StreamedValueReader::DateTime:
        return QMetaType::fromType<QDateTime>();
    case StreamedValueReader::Point:
        return QMetaType::fromType<QPoint>();
    case StreamedValueReader::Color:
        return QMetaType::fromType<QColor>();
    default:
        return QMetaType();
    }
}

qint64 bytesLeft(QDataStream& stream)
{
    return stream.device() ? stream.device()->bytesAvailable() : 0;
}

} // namespace

StreamedValueReader::StreamedValueReader(
    QList<Type> types, int maxDepth, quint32 maxMapEntries, UserTypeReader userType)
    : m_maxDepth(maxDepth)
    , m_maxMapEntries(maxMapEntries)
    , m_userType(std::move(userType))
{
    for (Type type : types)
        m_types.set(type);
}

bool StreamedValueReader::read(QDataStream& stream, QVariant* value) const
{
    return read(stream, 0, value);
}

bool StreamedValueReader::readList(
    const QByteArray& bytes, QDataStream::Version version, QVariantList* values) const
{
    // Wraps the caller's bytes without copying; they outlive the buffer, which is local to this
    // call.
    QByteArray raw = QByteArray::fromRawData(bytes.constData(), bytes.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(version);

    qint32 count = 0;
    in >> count;
    // With 14 bytes, (14 - 4) / 5 allows at most 2 values, so a count of 3 is refused before
    // reserve.
    if (in.status() != QDataStream::Ok || count < 0 || count > (bytes.size() - lengthSize) / minValueSize)
        return false;
    values->reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        QVariant value;
        if (!read(in, 0, &value))
            return false;
        // Values read before a failure stay in the list, so use it only when true is returned.
        values->append(value);
    }
    // Leftover bytes mean the count and the content disagree, so they fail the whole list.
    return in.status() == QDataStream::Ok && buffer.atEnd();
}

bool StreamedValueReader::read(QDataStream& stream, int depth, QVariant* value) const
{
    quint32 id = 0;
    qint8 isNull = 0;
    stream >> id >> isNull;
    // The outermost value has depth 0. With a maximum of 1, a list of ints passes, but an int
    // inside a list inside a list is at depth 2 and is refused.
    if (stream.status() != QDataStream::Ok || depth > m_maxDepth)
        return false;
    // The range test must come first: bitset::test throws for an id above User.
    if (id > User || !m_types.test(id))
        return false;
    const Type type = Type(id);
    switch (type) {
    case Invalid:
        *value = QVariant();
        return true;
    case StringList:
        return readStringList(stream, value);
    case List:
    case Map:
        return readContainer(stream, type, depth, value);
    case User: {
        // Written as a C string: the length with the terminator, then the bytes.
        QByteArray name;
        // The terminator is part of the counted bytes, so m_userType receives it at the end of the
        // name.
        stream >> name;
        if (stream.status() != QDataStream::Ok || !m_userType || !m_userType(name, stream, value))
            return false;
        break;
    }
    default: {
        const QMetaType metaType = plainType(type);
        if (!metaType.isValid())
            return false;
        QVariant loaded(metaType);
        // Reads the payload alone, since the id and flag are already consumed.
        if (!metaType.load(stream, loaded.data()))
            return false;
        *value = std::move(loaded);
        break;
    }
    }
    return stream.status() == QDataStream::Ok;
}

bool StreamedValueReader::readStringList(QDataStream& stream, QVariant* value) const
{
    quint32 size = 0;
    stream >> size;
    // Each string takes at least its 4-byte length, so 10 bytes left allow at most 2 strings.
    if (stream.status() != QDataStream::Ok || size > quint64(bytesLeft(stream) / lengthSize))
        return false;
    QStringList list;
    list.reserve(qsizetype(size));
    for (quint32 k = 0; k < size; ++k) {
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            return false;
        list.append(text);
    }
    *value = list;
    return true;
}

// Elements are read one by one with nothing reserved from the count.
bool StreamedValueReader::readContainer(QDataStream& stream, Type type, int depth, QVariant* value) const
{
    quint32 count = 0;
    stream >> count;
    // A map entry needs at least 4 + 5 = 9 bytes and a list element 5, so 20 bytes left allow 2
    // entries or 4 elements.
    const qint64 entrySize = type == Map ? lengthSize + minValueSize : minValueSize;
    if (stream.status() != QDataStream::Ok || (type == Map && count > m_maxMapEntries)
        || count > quint64(bytesLeft(stream) / entrySize))
        return false;
    QVariantList list;
    QVariantMap map;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        // A key cut short needs no check here: the stream keeps its error status and the read
        // below refuses it.
        if (type == Map)
            stream >> key;
        QVariant element;
        if (!read(stream, depth + 1, &element))
            return false;
        // A repeated key replaces the earlier entry, so the map can end up smaller than count.
        if (type == Map)
            map.insert(key, element);
        else
            list.append(element);
    }
    if (type == Map)
        *value = map;
    else
        *value = list;
    return stream.status() == QDataStream::Ok;
}

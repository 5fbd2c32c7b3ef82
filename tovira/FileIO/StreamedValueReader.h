#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QVariant>

#include <bitset>
#include <functional>

// A checked reader of QVariant values as a QDataStream writes them under the Qt 5 type numbering
// (stream version 17), for bytes from outside the program: a test file or the clipboard. It takes
// only the types it is given, nests lists and maps no deeper than its depth, and compares every count
// with the bytes left before it reserves or reads, so a forged count costs no more than the bytes
// behind it.
class StreamedValueReader
{
public:
    // Type ids as a version-17 stream writes them.
    enum Type : quint32 {
        Invalid = 0,
        Bool = 1,
        Int = 2,
        UInt = 3,
        LongLong = 4,
        ULongLong = 5,
        Double = 6,
        Char = 7,
        Map = 8,
        List = 9,
        String = 10,
        StringList = 11,
        ByteArray = 12,
        Date = 14,
        Time = 15,
        DateTime = 16,
        Point = 25,
        Color = 67,
        User = 1024,
    };
    // Type id and null flag: the smallest value.
    static constexpr qsizetype minValueSize = 5;
    // A string's or a byte array's length, or a count.
    static constexpr qsizetype lengthSize = 4;

    // Reads the value of a user type from the stream, given the type's name as written; false
    // refuses the type or the value.
    using UserTypeReader = std::function<bool(const QByteArray& name, QDataStream& stream, QVariant* value)>;

    // maxDepth: how deep lists and maps may nest below the outermost value (0: not at all);
    // maxMapEntries: the most entries of one map.
    explicit StreamedValueReader(
        QList<Type> types, int maxDepth = 0, quint32 maxMapEntries = 0, UserTypeReader userType = {});

    // One value; false for a type not taken, a nesting or count beyond the limits or the bytes left,
    // or a stream that ends early.
    bool read(QDataStream& stream, QVariant* value) const;
    // A count (qint32) and that many values, which must take the bytes to their end.
    bool readList(const QByteArray& bytes, QDataStream::Version version, QVariantList* values) const;

private:
    bool read(QDataStream& stream, int depth, QVariant* value) const;
    bool readStringList(QDataStream& stream, QVariant* value) const;
    bool readContainer(QDataStream& stream, Type type, int depth, QVariant* value) const;

    std::bitset<User + 1> m_types;
    int m_maxDepth;
    quint32 m_maxMapEntries;
    UserTypeReader m_userType;
};

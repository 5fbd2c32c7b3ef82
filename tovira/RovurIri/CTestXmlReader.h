#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class CTest;
class QXmlStreamReader;

// Parses the instrument's XML test document into an existing test through its managers, without
// undo commands. The document comes from outside: any XML error, a well name off the plate or a
// number out of range fails the whole read.
class CTestXmlReader
{
public:
    virtual ~CTestXmlReader() = default;

    bool read(CTest& test);

    // Test information from "key: value" lines: header values, metadata fields and header entries.
    static void applyHeaderLines(const QStringList& lines, CTest& test);

    // Last reason of a failed read, for the log.
    QString errorText() const { return m_errorText; }

protected:
    // A new stream reader over the held document; the caller owns it.
    virtual std::unique_ptr<QXmlStreamReader> createReader() = 0;

private:
    QString m_errorText;
};

class CTestXmlStringReader : public CTestXmlReader
{
public:
    explicit CTestXmlStringReader(const QString& document)
        : m_document(document)
    {
    }

protected:
    std::unique_ptr<QXmlStreamReader> createReader() override;

private:
    QString m_document;
};

class CTestXmlByteArrayReader : public CTestXmlReader
{
public:
    // Unless plainXml is set the bytes are a qCompress block; one that does not expand within the
    // document bound leaves an empty document.
    CTestXmlByteArrayReader(const QByteArray& bytes, bool plainXml);

protected:
    std::unique_ptr<QXmlStreamReader> createReader() override;

private:
    QByteArray m_document;
};

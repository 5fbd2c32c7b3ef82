#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class CTest;
class QXmlStreamReader;

// Parses the instrument's XML test document into an existing test through its managers, without
// undo commands. The document comes from outside: any XML error, a well name off the plate or a
// number out of range fails the whole read, and so does a document past one of the format's bounds
// (RovurIriLimits), which is refused as soon as the bound is passed.
class CTestXmlReader
{
public:
    virtual ~CTestXmlReader() = default;

    bool read(CTest& test);

    // Test information from "key: value" lines: header values, metadata fields and header entries.
    static void applyHeaderLines(const QStringList& lines, CTest& test);

    // Last reason of a failed read, for the log.
    QString errorText() const { return m_errorText; }
    // For the user: why the last read refused a document past one of the format's bounds; empty when
    // no bound was passed.
    QString refusalText() const { return m_refusalText; }

protected:
    // A new stream reader over the held document; the caller owns it. Null when the document was
    // refused before any reading (refuse()).
    virtual std::unique_ptr<QXmlStreamReader> createReader() = 0;
    // Refuses the held document for the given reason, before it is read.
    void refuse(const QString& reason);

private:
    QString m_errorText;
    QString m_refusalText;
    QString m_documentRefusal;
};

class CTestXmlStringReader : public CTestXmlReader
{
public:
    explicit CTestXmlStringReader(const QString& document);

protected:
    std::unique_ptr<QXmlStreamReader> createReader() override;

private:
    QString m_document;
};

class CTestXmlByteArrayReader : public CTestXmlReader
{
public:
    // Unless plainXml is set the bytes are a qCompress block. One that declares more than the
    // document bound, or a document past it, is refused; one that does not expand whole to exactly
    // its declared size leaves an empty document.
    CTestXmlByteArrayReader(const QByteArray& bytes, bool plainXml);

protected:
    std::unique_ptr<QXmlStreamReader> createReader() override;

private:
    QByteArray m_document;
};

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
// (RovurIriLimits), which is refused as soon as the bound is passed. The document is read in pieces
// as the parser asks for them (a compressed one expands as it is read), so a read that fails late,
// a block cut short among them, leaves what was read so far in the test.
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
    // A new stream reader for the held document, which read() gives the document piece by piece
    // (nextPiece); the caller owns it.
    virtual std::unique_ptr<QXmlStreamReader> createReader() = 0;
    // The next piece of the document, from its start after createReader; empty at its end.
    virtual QByteArray nextPiece() = 0;
    // Whether the pieces given were the whole document: false for a block that did not expand whole
    // to the size it declares.
    virtual bool wholeDocument() const { return true; }

    // Pieces of about this size keep what is held at once small, whatever the document's size.
    static constexpr qsizetype pieceBytes = 64 * 1024;

private:
    QString m_errorText;
    QString m_refusalText;
};

class CTestXmlStringReader : public CTestXmlReader
{
public:
    explicit CTestXmlStringReader(const QString& document);

protected:
    std::unique_ptr<QXmlStreamReader> createReader() override;
    QByteArray nextPiece() override;

private:
    QString m_document;
    qsizetype m_position = 0;
};

class CTestXmlByteArrayReader : public CTestXmlReader
{
public:
    // Unless plainXml is set the bytes are a qCompress block, expanded as it is read; one that does
    // not expand whole to exactly its declared size fails the read.
    CTestXmlByteArrayReader(const QByteArray& bytes, bool plainXml);
    ~CTestXmlByteArrayReader() override;

protected:
    std::unique_ptr<QXmlStreamReader> createReader() override;
    QByteArray nextPiece() override;
    bool wholeDocument() const override;

private:
    class Expansion;

    QByteArray m_bytes;
    bool m_plainXml = false;
    qsizetype m_position = 0;
    std::unique_ptr<Expansion> m_expansion;
};

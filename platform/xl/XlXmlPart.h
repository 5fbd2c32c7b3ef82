#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

class XlZipReader;

// One XML part of an archive as a device for QXmlStreamReader, inflated piece by piece as the
// parser asks for it. Each piece is checked against the shape the format's parts keep (XlLimits:
// nesting, attributes of one element, namespaces in scope, the length of one tag or text, no
// document type) before the parser sees it, since the parser's cost grows faster than the bytes
// for XML beyond that shape. A part that leaves the shape or passes the archive's bounds ends
// early, and failure() says why.
class XlXmlPart : public QIODevice
{
public:
    explicit XlXmlPart(XlZipReader& zip);
    ~XlXmlPart() override;

    // Starts inflating the part; false with the reason in error when it cannot be read.
    bool begin(const QString& name, QString* error);
    // Counts the part's elements against what is left of a bound that several parts may share (an
    // attribute past an element's third counts as one more), and its inflated bytes against
    // maxBytes; a part that passes either ends there. The texts name the bounds in its failure
    // ("the 1000 elements read of the sheets").
    void setBudget(
        qint64* elementsLeft, const QString& elementBound, qint64 maxBytes, const QString& byteBound);
    // True when the part ended because it passed its budget.
    bool passedBudget() const { return m_passedBudget; }
    // Why the part ended before its last byte; empty when it did not.
    QString failure() const { return m_failure; }

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    class Shape;

    XlZipReader& m_zip;
    std::unique_ptr<Shape> m_shape;
    QString m_name;
    QString m_failure;
    bool m_finished = true;
    bool m_passedBudget = false;
    qint64 m_bytesRead = 0;
    qint64 m_maxBytes = -1;
    QString m_byteBound;
};

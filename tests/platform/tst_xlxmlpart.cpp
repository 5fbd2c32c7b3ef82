/*
 * Feeds small XML documents through an in-memory archive and XlXmlPart into a QXmlStreamReader,
 * and compares what comes out. throughPart() does the whole trip and returns both the tokens and
 * the device's own failure text, which the two data-driven tests then judge. One of them probes
 * the limits in XlLimits from both sides; the other demands that markup within them reads exactly
 * as it does without the device. The helpers in the unnamed namespace build documents of a chosen
 * depth, attribute count or encoding.
 */
#include "XlTestFiles.h"
#include "XlTypes.h"
#include "XlXmlPart.h"
#include "XlZipReader.h"

#include <QStringDecoder>
#include <QTest>
#include <QXmlStreamReader>

// A part of an archive read through the device, as the workbook reader reads it: XML within the
// shape the format's parts keep reaches the parser whole and reads as it does straight from the
// bytes; XML beyond it ends at the bound with the reason.
class tst_XlXmlPart : public QObject
{
    Q_OBJECT

private slots:
    void shapeBounds_data();
    void shapeBounds();
    void legalMarkupReadsAlike_data();
    void legalMarkupReadsAlike();
    void partMissing();
};

namespace {

// The tokens of a document as one line each, for comparing two readings.
QStringList tokens(QXmlStreamReader& xml)
{
    QStringList out;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        QString line = xml.tokenString();
        if (token == QXmlStreamReader::StartElement) {
            line += u' ' + xml.name().toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                line += QStringLiteral(" %1=%2").arg(a.qualifiedName(), a.value());
        } else if (token == QXmlStreamReader::EndElement) {
            line += u' ' + xml.name().toString();
        } else if (token == QXmlStreamReader::Characters) {
            line += u' ' + xml.text().toString();
        }
        out.append(line);
    }
    if (xml.hasError())
        out.append(QStringLiteral("error: ") + xml.errorString());
    return out;
}

// Keeps two kinds of error apart: failure is what the archive or the device reported, while an
// error of the XML parser is the last entry of tokens. If the archive or the part could not be
// opened, tokens stays empty.
struct Reading
{
    QStringList tokens;
    QString failure;
};

Reading throughPart(const QByteArray& document)
{
    const QByteArray zip = xltest::buildZip({ { QStringLiteral("part.xml"), document } });
    XlZipReader reader;
    QString error;
    Reading reading;
    if (!reader.open(zip, &error)) {
        reading.failure = error;
        return reading;
    }
    XlXmlPart part(reader);
    if (!part.begin(QStringLiteral("part.xml"), &error)) {
        reading.failure = error;
        return reading;
    }
    QXmlStreamReader xml(&part);
    // The parser pulls its bytes from the part while the tokens are read, so the part's failure is
    // known only afterwards and has to be asked for in this order.
    reading.tokens = tokens(xml);
    reading.failure = part.failure();
    return reading;
}

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * qint64(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// An element with the given number of attributes, of which the first declarations are namespaces.
QByteArray element(const QByteArray& name, int attributes, int namespaces = 0, bool empty = true)
{
    // For example, element("r", 3, 1) gives <r xmlns:n0="urn:0" a1="v" a2="v"/>. Declarations
    // count among the attributes, so namespaces must not exceed attributes. With empty set to
    // false the tag stays open and the caller has to append the end tag.
    QByteArray tag = '<' + name;
    for (int a = 0; a < attributes; ++a)
        tag += a < namespaces ? " xmlns:n" + QByteArray::number(a) + "=\"urn:" + QByteArray::number(a) + '"'
                              : " a" + QByteArray::number(a) + "=\"v\"";
    return tag + (empty ? "/>" : ">");
}

QByteArray nested(int depth, const QByteArray& inner = QByteArray())
{
    // nested(2, "<e/>") gives <x><x><e/></x></x>.
    return repeated("<x>", depth) + inner + repeated("</x>", depth);
}

QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray out;
    // The byte order mark comes first so that the reader can tell the byte order; each UTF-16 unit
    // then follows as two bytes. The character '<' is 3C 00 in little endian and 00 3C in big
    // endian.
    out += littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (littleEndian)
            out += char(u & 0xFF), out += char(u >> 8);
        else
            out += char(u >> 8), out += char(u & 0xFF);
    }
    return out;
}

} // namespace

void tst_XlXmlPart::shapeBounds_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("failure"); // empty: the part reads whole

    // The limits come from XlLimits, so these rows follow a change of the bounds; the texts naming
    // 32 attributes do not and would have to be edited.
    const int depth = XlLimits::maxXmlDepth;
    QTest::newRow("nesting at the bound") << nested(depth) << QString();
    QTest::newRow("nesting past the bound") << nested(depth + 1) << "nested deeper";
    // The outer element plus depth - 1 inner ones just reach the bound, a hundred times over, so
    // an end tag has to lower the depth again.
    QTest::newRow("deep nesting in siblings")
        << "<r>" + repeated(nested(depth - 1), 100) + "</r>" << QString();
    // The empty elements sit inside elements that already fill the bound and would go past it if
    // they counted as a level.
    QTest::newRow("empty elements do not nest") << nested(depth, repeated("<e/>", 10)) << QString();

    const int attributes = XlLimits::maxXmlAttributes;
    QTest::newRow("attributes at the bound") << element("r", attributes) << QString();
    QTest::newRow("attributes past the bound") << element("r", attributes + 1) << "more than 32 attributes";
    QTest::newRow("attributes spaced around =") << QByteArray("<r a = \"1\" b\t=\t'2'/>") << QString();
    QTest::newRow("attributes past the bound in an open tag")
        << element("r", attributes + 1, 0, false) + "</r>"
        << "more than 32 attributes";

    // The rows that follow split the bound into two halves, so it has to be even, and each half
    // must fit within the attribute limit of one element.
    const int namespaces = XlLimits::maxXmlNamespaces;
    // Declarations of nested elements add up; those of an element that has ended are gone.
    QTest::newRow("namespaces in scope at the bound") << element("a", namespaces / 2, namespaces / 2, false)
            + element("b", namespaces / 2, namespaces / 2)
            + "</a>" << QString();
    // The elements a and b use up the bound between them, and the single declaration on c goes
    // over it while both are still open.
    QTest::newRow("namespaces in scope past the bound") << element("a", namespaces / 2, namespaces / 2, false)
            + element("b", namespaces / 2, namespaces / 2, false) + element("c", 1, 1) + "</b></a>"
                                                        << "namespaces in scope";
    // 600 declarations are made in all, but at most 60 are in scope at a time, because a and b end
    // before the next pair starts.
    QTest::newRow("namespaces of siblings")
        << "<r>" + repeated(element("a", 30, 30, false) + element("b", 30, 30) + "</a>", 10) + "</r>"
        << QString();
    QTest::newRow("default namespaces count")
        << "<r>" + nested(2, repeated("<y xmlns=\"urn:d\"/>", 3)) + "</r>" << QString();
    // The replacement needs a blank before the letter, so it renames the attributes, a0 to
    // xmlnsa0, and leaves the element name after '<' alone.
    QTest::newRow("names that only start like a declaration")
        << element("a", 31, 0, false).replace(" a", " xmlnsa") + element("b", 31, 0).replace(" a", " xmlnsa")
            + "</a>"
        << QString();

    const qint64 token = XlLimits::maxXmlTokenBytes;
    // The text between two tags counts from the byte after '>' to '<'.
    QTest::newRow("text at the bound") << "<r>" + QByteArray(token, 'a') + "</r>" << QString();
    QTest::newRow("text past the bound") << "<r>" + QByteArray(token + 1, 'a') + "</r>"
                                         << "longer than";
    QTest::newRow("blanks past the bound") << "<r>" + QByteArray(token + 1, ' ') + "</r>"
                                           << "longer than";
    // The four texts add up to twice the bound, but each is measured on its own because a tag lies
    // between them.
    QTest::newRow("texts at the bound between tags")
        << "<r>" + repeated(QByteArray(token / 2, 'a') + "<b/>", 4) + "</r>" << QString();
    // The value alone is exactly as long as the bound, so it is the rest of the tag that takes it
    // over. The same holds for the comment and the character data below.
    QTest::newRow("attribute value past the bound") << "<r a=\"" + QByteArray(token, 'v') + "\"/>"
                                                    << "longer than";
    QTest::newRow("comment past the bound") << "<r><!--" + QByteArray(token, 'c') + "--></r>"
                                            << "longer than";
    QTest::newRow("character data past the bound") << "<r><![CDATA[" + QByteArray(token, 'c') + "]]></r>"
                                                   << "longer than";

    // Markup inside quotes, comments, character data and instructions opens no element and
    // hides no attribute.
    QByteArray hidden = "<r";
    // Runs up to and including the limit, which gives one attribute too many. A scan that ended
    // the tag at the first '>' would see a single attribute and miss the excess.
    for (int a = 0; a <= attributes; ++a)
        hidden += " a" + QByteArray::number(a) + "=\">\"";
    QTest::newRow("attributes behind quoted >") << hidden + "/>"
                                                << "more than 32 attributes";
    QTest::newRow("quoted > in many elements")
        << "<r>" + repeated("<e a=\">\" b='>'/>", 100) + "</r>" << QString();
    // If the tags inside were counted, they would add up to 200 elements that never close.
    QTest::newRow("tags in comments")
        << "<r>" + repeated("<!-- <x> <y a='1'> -->", 100) + "</r>" << QString();
    QTest::newRow("tags in character data")
        << "<r><t>" + repeated("<![CDATA[<x><y>]]>", 100) + "</t></r>" << QString();
    QTest::newRow("tags in instructions") << "<r>" + repeated("<?p <x> <y> ?>", 100) + "</r>" << QString();

    // The document is well-formed XML, but a document type is refused whatever it contains, and so
    // no entity it declares is ever expanded.
    QTest::newRow("document type") << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>")
                                   << "document type";
    QTest::newRow("document type after the declaration")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r><r/>") << "document type";

    // The bounds hold for UTF-16 parts, read by their characters.
    QTest::newRow("UTF-16 nesting past the bound")
        << utf16(QString::fromLatin1(nested(depth + 1)), true) << "nested deeper";
    // The other UTF-16 row is little endian and this one big endian, so both byte orders are
    // covered.
    QTest::newRow("UTF-16 attributes past the bound")
        << utf16(QString::fromLatin1(element("r", attributes + 1)), false) << "more than 32 attributes";
}

void tst_XlXmlPart::shapeBounds()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, failure);
    const Reading reading = throughPart(xml);
    if (failure.isEmpty()) {
        QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
        QVERIFY2(!reading.tokens.isEmpty() && !reading.tokens.constLast().startsWith(QLatin1String("error")),
            qPrintable(reading.tokens.value(reading.tokens.size() - 1)));
    } else {
        QVERIFY2(reading.failure.contains(failure), qPrintable(reading.failure));
        QVERIFY(reading.failure.contains(QLatin1String("part.xml")));
        // The parser must end in an error too. Otherwise a caller that watches only the parser
        // could take the part that was cut off for a complete document.
        QVERIFY(reading.tokens.constLast().startsWith(QLatin1String("error")));
    }
}

void tst_XlXmlPart::legalMarkupReadsAlike_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Markup whose quotes, '>', '/' and '=' could be taken for the ends of tags by a reader that
    // followed less of the syntax.
    QTest::newRow("comments") << QByteArray("<?xml version=\"1.0\"?><!-- a > b \"c' <d e=f> --><r><!---->"
                                            "<!-- - -><x a=\"1\"/> --><c/></r><!-- after -->");
    // Character data ends only at "]]>", so neither "]] ]>" nor the tags before it may end it.
    QTest::newRow("character data") << QByteArray("<r><t><![CDATA[<c r=\"A1\"> ]] ]> </x>]]></t><u/></r>");
    // An instruction ends only at "?>". Quotes have no meaning inside it, and "? >" with a blank
    // does not close it.
    QTest::newRow("instructions") << QByteArray("<?xml version='1.0' encoding='UTF-8'?><?pi a=\"b>\" ? >?>"
                                                "<r><?x ?><y/></r>");
    // Each value holds characters that would end a tag or a value outside the quotes, including
    // the other kind of quote.
    QTest::newRow("quoted markup") << QByteArray("<r a=\"x>y\" b='/>' c=\"'=\" d='\"'><s e=\"/r>\"/></r>");
    QTest::newRow("entities") << QByteArray("<r a=\"&lt;&gt;&amp;&quot;&apos;\">&#60;&#x3E;&amp;x</r>");
    QTest::newRow("namespaces") << QByteArray("<w:r xmlns:w=\"urn:w\" xmlns=\"urn:d\"><w:c w:a=\"1\"/>"
                                              "<c xmlns:x='urn:x' x:b=\"2\"/></w:r>");
    QTest::newRow("self-closing root") << QByteArray("<r/>");
    QTest::newRow("blanks in tags") << QByteArray("<r\n a\r\n=\t\"1\"  >\n<s  /></r  >");
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBF<r>\xC3\xA9\xE2\x82\xAC</r>");
    QTest::newRow("UTF-16LE") << utf16(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"é\">Ω<s/></r>"), true);
    QTest::newRow("UTF-16BE") << utf16(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"é\">Ω<s/></r>"), false);
    // A part much larger than one piece of inflated bytes, with every bound nearly reached.
    QTest::newRow("many pieces") << "<r>"
            + repeated(nested(XlLimits::maxXmlDepth - 1, element("e", XlLimits::maxXmlAttributes)), 400)
            + QByteArray(XlLimits::maxXmlTokenBytes - 10, ' ') + "</r>";
    // The wrong end tag breaks no bound, so the device reports nothing and the parser must give
    // the same error as in the direct reading.
    QTest::newRow("malformed") << QByteArray("<r><s></r>");
}

void tst_XlXmlPart::legalMarkupReadsAlike()
{
    QFETCH(QByteArray, xml);
    // The expected tokens come from the same parser reading the bytes directly, so any difference
    // is due to the archive or the device.
    QXmlStreamReader direct(xml);
    const QStringList expected = tokens(direct);
    const Reading reading = throughPart(xml);
    QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
    QCOMPARE(reading.tokens, expected);
}

void tst_XlXmlPart::partMissing()
{
    XlZipReader reader;
    QString error;
    QVERIFY(reader.open(xltest::buildZip({ { QStringLiteral("a.xml"), QByteArray("<a/>") } }), &error));
    XlXmlPart part(reader);
    // A missing part is reported by begin(), before any parsing, and the message names the part
    // that was asked for.
    QVERIFY(!part.begin(QStringLiteral("b.xml"), &error));
    QVERIFY2(error.contains(QLatin1String("b.xml")), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_XlXmlPart)
#include "tst_xlxmlpart.moc"

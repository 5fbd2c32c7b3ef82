#include "XlXmlPart.h"

#include "XlTypes.h"
#include "XlZipReader.h"

#include <cstring>

// Follows the markup of a part character by character, as far as its shape needs: where tags,
// quoted values, comments, character data and instructions begin and end, the elements open and
// the namespaces they declare. It judges the shape only; the parser judges the rest.
class XlXmlPart::Shape
{
public:
    // Empty while the bytes keep the shape, else what they break.
    QString scan(const char* data, qint64 size);
    void setElementBudget(qint64* left, const QString& bound)
    {
        m_elementsLeft = left;
        m_elementBound = bound;
    }
    bool passedBudget() const { return m_passedBudget; }

private:
    enum class State { Text, Open, StartTag, Quoted, EndTag, Bang, Comment, CData, Instruction };
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };
    enum class Broken { No, Length, Depth, Attributes, Namespaces, DocumentType, Elements };

    QString reason(Broken broken) const;
    Q_ALWAYS_INLINE Broken step(char16_t c);
    Broken endStartTag();
    Q_ALWAYS_INLINE void wordCharacter(char16_t c);
    // Passes the bytes up to the next c in the tag, text or value being read; false at the bound.
    bool skipTo(const char* data, qint64 size, qint64* i, char c);
    void startWord() { m_wordLength = 0; }

    Encoding m_encoding = Encoding::Unknown;
    int m_pending = -1; // the first byte of a UTF-16 unit cut at a piece's end
    State m_state = State::Text;
    qint64 m_tokenLength = 0; // of the tag, text or markup being read
    int m_depth = 0;
    int m_namespaces = 0; // declarations in scope
    int m_declared[XlLimits::maxXmlDepth] = {}; // declarations of each element open
    int m_attributes = 0; // of the start tag being read
    int m_tagNamespaces = 0;
    bool m_slash = false; // the start tag's last character so far is '/'
    char16_t m_quote = 0;
    // The word being read in a start tag (an attribute's name before its '='): its first
    // characters and length, and whether blanks have ended it.
    char16_t m_word[6] = {};
    int m_wordLength = 0;
    bool m_wordEnded = false;
    char16_t m_markup[7] = {}; // the characters after "<!", until they tell what follows
    int m_markupLength = 0;
    int m_closing = 0; // characters of "-->", "]]>" or "?>" matched
    qint64* m_elementsLeft = nullptr;
    QString m_elementBound;
    bool m_passedBudget = false;
};

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

QString XlXmlPart::Shape::reason(Broken broken) const
{
    switch (broken) {
    case Broken::No:
        break;
    case Broken::Length:
        return QStringLiteral("a tag or text longer than %1 bytes").arg(XlLimits::maxXmlTokenBytes);
    case Broken::Depth:
        return QStringLiteral("elements nested deeper than %1").arg(XlLimits::maxXmlDepth);
    case Broken::Attributes:
        return QStringLiteral("an element with more than %1 attributes").arg(XlLimits::maxXmlAttributes);
    case Broken::Namespaces:
        return QStringLiteral("more than %1 namespaces in scope").arg(XlLimits::maxXmlNamespaces);
    case Broken::DocumentType:
        // Package parts may not declare a document type (nor entities with it).
        return QStringLiteral("a document type declaration");
    case Broken::Elements:
        return QStringLiteral("more than %1, each attribute past an element's third counted as one more")
            .arg(m_elementBound);
    }
    return QString();
}

bool XlXmlPart::Shape::skipTo(const char* data, qint64 size, qint64* i, char c)
{
    const auto* found = static_cast<const char*>(std::memchr(data + *i, c, size_t(size - *i)));
    const qint64 end = found ? found - data : size;
    m_tokenLength += end - *i;
    *i = end;
    return m_tokenLength <= XlLimits::maxXmlTokenBytes;
}

QString XlXmlPart::Shape::scan(const char* data, qint64 size)
{
    qint64 i = 0;
    if (m_encoding == Encoding::Unknown && size > 0) {
        // UTF-16 shows in its first two bytes, with or without a byte order mark.
        const auto b0 = quint8(data[0]);
        const auto b1 = size > 1 ? quint8(data[1]) : 0xFFu;
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == '<' && b1 == 0))
            m_encoding = Encoding::Utf16Le;
        else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 == '<'))
            m_encoding = Encoding::Utf16Be;
        else
            m_encoding = Encoding::Utf8;
    }
    if (m_encoding == Encoding::Utf8) {
        while (i < size) {
            // Texts and quoted values are passed whole up to their end; bytes of characters past
            // ASCII are never markup.
            bool within = true;
            if (m_state == State::Text) {
                within = skipTo(data, size, &i, '<');
            } else if (m_state == State::Quoted) {
                within = skipTo(data, size, &i, char(m_quote));
            } else if (m_state == State::StartTag) {
                // The characters of names, most of a start tag, only grow the word being read.
                const qint64 start = i;
                for (; i < size; ++i) {
                    const char c = data[i];
                    if (c == '>' || c == '"' || c == '\'' || c == '=' || c == '/' || isBlank(char16_t(c)))
                        break;
                    wordCharacter(quint8(c) < 0x80 ? char16_t(c) : char16_t(0x80));
                }
                if (i > start)
                    m_slash = false;
                m_tokenLength += i - start;
                within = m_tokenLength <= XlLimits::maxXmlTokenBytes;
            }
            if (!within)
                return reason(Broken::Length);
            if (i == size)
                break;
            const auto byte = quint8(data[i++]);
            const Broken broken = step(byte < 0x80 ? char16_t(byte) : char16_t(0x80));
            if (broken != Broken::No)
                return reason(broken);
        }
        return QString();
    }
    for (; i < size; ++i) {
        const auto byte = quint8(data[i]);
        if (m_pending < 0) {
            m_pending = byte;
            continue;
        }
        const char16_t unit = m_encoding == Encoding::Utf16Le ? char16_t(m_pending | (byte << 8))
                                                              : char16_t((m_pending << 8) | byte);
        m_pending = -1;
        const Broken broken = step(unit);
        if (broken != Broken::No)
            return reason(broken);
    }
    return QString();
}

void XlXmlPart::Shape::wordCharacter(char16_t c)
{
    if (m_wordEnded) {
        m_wordEnded = false;
        startWord();
    }
    if (m_wordLength < 6)
        m_word[m_wordLength] = c;
    ++m_wordLength;
}

XlXmlPart::Shape::Broken XlXmlPart::Shape::endStartTag()
{
    m_state = State::Text;
    m_tokenLength = 0;
    // Attributes cost the parser as elements do; a cell has three (reference, style, type).
    if (m_elementsLeft && (*m_elementsLeft -= 1 + qMax(0, m_attributes - 3)) < 0) {
        m_passedBudget = true;
        return Broken::Elements;
    }
    if (m_namespaces + m_tagNamespaces > XlLimits::maxXmlNamespaces)
        return Broken::Namespaces;
    if (m_slash)
        return Broken::No; // an empty element: its declarations end with it
    if (m_depth >= XlLimits::maxXmlDepth)
        return Broken::Depth;
    m_declared[m_depth++] = m_tagNamespaces;
    m_namespaces += m_tagNamespaces;
    return Broken::No;
}

XlXmlPart::Shape::Broken XlXmlPart::Shape::step(char16_t c)
{
    if (m_state == State::Text && c == u'<') {
        m_state = State::Open;
        m_tokenLength = 1;
        return Broken::No;
    }
    if (++m_tokenLength > XlLimits::maxXmlTokenBytes)
        return Broken::Length;
    switch (m_state) {
    case State::Text:
        break;
    case State::Open:
        if (c == u'/') {
            m_state = State::EndTag;
        } else if (c == u'?') {
            m_state = State::Instruction;
            m_closing = 0;
        } else if (c == u'!') {
            m_state = State::Bang;
            m_markupLength = 0;
        } else {
            m_state = State::StartTag;
            m_attributes = 0;
            m_tagNamespaces = 0;
            m_slash = false;
            m_wordEnded = true; // the element's name is no attribute's
            m_wordLength = 0;
        }
        break;
    case State::StartTag:
        if (c == u'>')
            return endStartTag();
        m_slash = c == u'/';
        if (c == u'"' || c == u'\'') {
            m_state = State::Quoted;
            m_quote = c;
        } else if (c == u'=') {
            if (++m_attributes > XlLimits::maxXmlAttributes)
                return Broken::Attributes;
            // "xmlns" or "xmlns:prefix" declares a namespace.
            static const char16_t xmlns[] = u"xmlns";
            if (m_wordLength >= 5 && std::memcmp(m_word, xmlns, 5 * sizeof(char16_t)) == 0
                && (m_wordLength == 5 || m_word[5] == u':'))
                ++m_tagNamespaces;
            m_wordLength = 0;
            m_wordEnded = false;
        } else if (isBlank(c)) {
            m_wordEnded = m_wordLength > 0 || m_wordEnded;
        } else if (c != u'/') {
            wordCharacter(c);
        }
        break;
    case State::Quoted:
        if (c == m_quote) {
            m_state = State::StartTag;
            m_wordEnded = true;
            m_wordLength = 0;
        }
        break;
    case State::EndTag:
        if (c == u'>') {
            if (m_depth > 0)
                m_namespaces -= m_declared[--m_depth];
            m_state = State::Text;
            m_tokenLength = 0;
        }
        break;
    case State::Bang: {
        static const char16_t comment[] = u"--";
        static const char16_t cdata[] = u"[CDATA[";
        m_markup[m_markupLength++] = c;
        const bool mayBeComment = m_markupLength <= 2
            && std::memcmp(m_markup, comment, size_t(m_markupLength) * sizeof(char16_t)) == 0;
        const bool mayBeCData = std::memcmp(m_markup, cdata, size_t(m_markupLength) * sizeof(char16_t)) == 0;
        if (mayBeComment && m_markupLength == 2) {
            m_state = State::Comment;
            m_closing = 0;
        } else if (mayBeCData && m_markupLength == 7) {
            m_state = State::CData;
            m_closing = 0;
        } else if (!mayBeComment && !mayBeCData) {
            return Broken::DocumentType;
        }
        break;
    }
    case State::Comment:
    case State::CData: {
        const char16_t dash = m_state == State::Comment ? u'-' : u']';
        if (c == u'>' && m_closing >= 2) {
            m_state = State::Text;
            m_tokenLength = 0;
        } else {
            m_closing = c == dash ? qMin(m_closing + 1, 2) : 0;
        }
        break;
    }
    case State::Instruction:
        if (c == u'>' && m_closing == 1) {
            m_state = State::Text;
            m_tokenLength = 0;
        } else {
            m_closing = c == u'?' ? 1 : 0;
        }
        break;
    }
    return Broken::No;
}

XlXmlPart::XlXmlPart(XlZipReader& zip)
    : m_zip(zip)
{
}

XlXmlPart::~XlXmlPart()
{
    if (!m_finished)
        m_zip.endEntry();
}

void XlXmlPart::setBudget(
    qint64* elementsLeft, const QString& elementBound, qint64 maxBytes, const QString& byteBound)
{
    if (m_shape)
        m_shape->setElementBudget(elementsLeft, elementBound);
    m_maxBytes = maxBytes;
    m_byteBound = byteBound;
}

bool XlXmlPart::begin(const QString& name, QString* error)
{
    if (!m_zip.beginEntry(name, error))
        return false;
    m_name = name;
    m_failure.clear();
    m_shape = std::make_unique<Shape>();
    m_finished = false;
    m_passedBudget = false;
    m_bytesRead = 0;
    m_maxBytes = -1;
    return QIODevice::open(QIODevice::ReadOnly);
}

bool XlXmlPart::atEnd() const
{
    return m_finished && QIODevice::bytesAvailable() == 0;
}

qint64 XlXmlPart::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_finished ? 0 : 1);
}

qint64 XlXmlPart::readData(char* data, qint64 maxSize)
{
    if (m_finished || maxSize <= 0)
        return m_finished ? -1 : 0;
    QString error;
    const qint64 n = m_zip.readEntry(data, maxSize, &error);
    if (n <= 0) {
        m_finished = true;
        m_failure = error;
        return n < 0 ? -1 : 0;
    }
    m_bytesRead += n;
    if (m_maxBytes >= 0 && m_bytesRead > m_maxBytes) {
        m_zip.endEntry();
        m_finished = true;
        m_passedBudget = true;
        m_failure = QStringLiteral("%1 is too large: it inflates past %2").arg(m_name, m_byteBound);
        return -1;
    }
    const QString broken = m_shape->scan(data, n);
    if (!broken.isEmpty()) {
        m_zip.endEntry();
        m_finished = true;
        m_passedBudget = m_shape->passedBudget();
        m_failure = m_passedBudget
            ? QStringLiteral("%1 holds too many elements: %2").arg(m_name, broken)
            : QStringLiteral("%1 is not well-formed XML for a workbook part (%2)").arg(m_name, broken);
        return -1;
    }
    return n;
}

qint64 XlXmlPart::writeData(const char*, qint64)
{
    return -1;
}

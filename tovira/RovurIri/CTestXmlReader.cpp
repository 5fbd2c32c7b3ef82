#include "CTestXmlReader.h"

#include "AuditTrailEntry.h"
#include "BoundedInflate.h"
#include "CAnalytes.h"
#include "CCurveFit.h"
#include "CExperimentData.h"
#include "CExperiments.h"
#include "CGroupData.h"
#include "CGroups.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CReplicateData.h"
#include "CTest.h"
#include "CTestDataManager.h"
#include "MetadataField.h"
#include "RovurIriLimits.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSignalBlocker>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace RovurIriLimits;

constexpr int kMaxReplicateGroup = 100000;

// Follows the markup of a document as it passes, before the stream reader sees it: no tag longer
// than maxTagBytes, no run of text, comment, CDATA section or processing instruction longer than
// maxRunBytes (the stream reader holds each whole before it hands it on), and no document type
// declaration, whose entities would expand each reference to more than the bytes hold.
class MarkupScanner
{
public:
    bool scan(const char* data, qsizetype size)
    {
        qsizetype i = 0;
        while (i < size && m_refusal.isEmpty()) {
            if (m_state != Text) {
                step(data[i++]);
                continue;
            }
            // Text runs to the next '<' whatever it holds.
            const auto* lt = static_cast<const char*>(memchr(data + i, '<', size_t(size - i)));
            const qsizetype text = lt ? lt - (data + i) : size - i;
            if (text == 0) {
                step(data[i++]);
                continue;
            }
            m_runBytes += text;
            if (m_runBytes > maxRunBytes)
                refuseRun();
            m_beforePrevious = text > 1 ? data[i + text - 2] : m_previous;
            m_previous = data[i + text - 1];
            i += text;
        }
        return m_refusal.isEmpty();
    }
    QString refusal() const { return m_refusal; }

private:
    enum State { Text, AfterLt, Tag, Quoted, Bang, BangDash, Comment, CData, Instruction };

    void step(char c)
    {
        const char before = m_previous;
        const char beforeThat = m_beforePrevious;
        m_beforePrevious = m_previous;
        m_previous = c;
        switch (m_state) {
        case Text:
            if (c == '<') {
                m_state = AfterLt;
                m_tagBytes = 1;
            } else {
                run();
            }
            return;
        case AfterLt:
            if (c == '!') {
                m_state = Bang;
                return;
            }
            if (c == '?') {
                startRun(Instruction);
                return;
            }
            m_state = Tag;
            break;
        case Bang:
            if (c == '-')
                m_state = BangDash;
            else if (c == '[')
                startRun(CData);
            else
                m_refusal = QStringLiteral("it declares a document type, which the instrument never writes");
            return;
        case BangDash:
            if (c == '-')
                startRun(Comment);
            else
                m_state = Tag;
            return;
        case Comment:
            if (c == '>' && before == '-' && beforeThat == '-')
                startRun(Text);
            else
                run();
            return;
        case CData:
            if (c == '>' && before == ']' && beforeThat == ']')
                startRun(Text);
            else
                run();
            return;
        case Instruction:
            if (c == '>' && before == '?')
                startRun(Text);
            else
                run();
            return;
        case Quoted:
            if (c == m_quote)
                m_state = Tag;
            break;
        case Tag:
            if (c == '>') {
                startRun(Text);
                return;
            }
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = Quoted;
            }
            break;
        }
        if (++m_tagBytes > maxTagBytes)
            m_refusal = QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes);
    }
    void startRun(State state)
    {
        m_state = state;
        m_runBytes = 0;
    }
    void run()
    {
        if (++m_runBytes > maxRunBytes)
            refuseRun();
    }
    void refuseRun()
    {
        m_refusal = QStringLiteral("a text, comment or instruction in it holds more than %1 bytes")
                        .arg(maxRunBytes);
    }

    State m_state = Text;
    qsizetype m_tagBytes = 0;
    qint64 m_runBytes = 0;
    char m_quote = 0;
    char m_previous = 0;
    char m_beforePrevious = 0;
    QString m_refusal;
};

// The UTC offset of local time at an instant. The C library keeps the zone it read last; Qt asks it
// to read the zone file again for every local time, which costs a file system look-up each.
int localOffsetAt(const QDateTime& utc)
{
#if defined(Q_OS_UNIX)
    const qint64 seconds = utc.toSecsSinceEpoch();
    const time_t t = time_t(seconds);
    tm local {};
    if (qint64(t) == seconds && localtime_r(&t, &local))
        return int(local.tm_gmtoff);
#endif
    return utc.toLocalTime().offsetFromUtc();
}

// ISO 8601 text; a time in UTC is converted to local time, fixed to the local offset of that time.
QDateTime documentDateTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (time.isValid() && time.timeSpec() == Qt::UTC)
        time = time.toOffsetFromUtc(localOffsetAt(time));
    return time;
}

// The text of an element that the test does not keep (a number, a flag, a well name): short ones are
// held without an allocation.
using ValueText = QVarLengthArray<QChar, 64>;

QStringView viewOf(const ValueText& text)
{
    return QStringView(text.constData(), text.size());
}

// The position of a name in a table of element names; -1 for none.
template <size_t N> int indexOfName(QStringView name, const std::array<QLatin1String, N>& names)
{
    for (size_t i = 0; i < N; ++i) {
        if (names[i].size() == name.size() && names[i] == name)
            return int(i);
    }
    return -1;
}

constexpr std::array<QLatin1String, 14> kWellFields { QLatin1String("sampleID"),
    QLatin1String("replicateGroup"), QLatin1String("concentration"), QLatin1String("dilution"),
    QLatin1String("detectedEvents"), QLatin1String("noise"), QLatin1String("defectsPerDe"),
    QLatin1String("scanTimeSeconds"), QLatin1String("signalToNoise"), QLatin1String("scanMode"),
    QLatin1String("rawSignalValues"), QLatin1String("runStatus"), QLatin1String("outlier"),
    QLatin1String("outlierReason") };

int toInt(QStringView text)
{
    return text.toInt();
}

double toDouble(QStringView text)
{
    text = text.trimmed();
    // Plain decimal numbers, all a document holds, are converted without the locale's machinery,
    // which costs some thousand times a digit; the result is the same correctly rounded double.
    char digits[64];
    qsizetype length = 0;
    bool plain = !text.isEmpty() && text.size() < qsizetype(sizeof digits);
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
        digits[length++] = char(c);
    }
    if (plain) {
        // from_chars takes no plus sign before the number.
        const char* first
            = digits[0] == '+' && length > 1 && digits[1] != '-' && digits[1] != '+' ? digits + 1 : digits;
        double value = 0.0;
        const auto [end, error] = std::from_chars(first, digits + length, value);
        if (error == std::errc() && end == digits + length)
            return std::isfinite(value) ? value : 0.0;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int groupTypeOf(QStringView text)
{
    if (text == QLatin1String("Standard Curve"))
        return CGroupData::Standard;
    if (text == QLatin1String("Control"))
        return CGroupData::Control;
    if (text == QLatin1String("Unknown"))
        return CGroupData::Unknown;
    return CGroupData::Blank;
}

// A location on the grid of a plate of the given size code, from a well name in a document.
bool locationOnPlate(QStringView text, int plateSize, CWellLocation* location)
{
    const QStringView name = text.trimmed();
    if (!CWellLocation::isValidName(name))
        return false;
    const CWellLocation parsed(name.front().unicode() - u'A', name.mid(1).toInt() - 1);
    const bool large = plateSize == CPlateData::Plate384;
    if (!parsed.isValid() || parsed.row() >= (large ? 16 : 8) || parsed.column() >= (large ? 24 : 12))
        return false;
    *location = parsed;
    return true;
}

int wellIndex(const CWellLocation& location)
{
    return location.row() * 24 + location.column();
}

CWellLocation wellAt(int index)
{
    return CWellLocation(index / 24, index % 24);
}

bool outsideQuadrant(int index)
{
    return index / 24 >= 8 || index % 24 >= 12;
}

// A text that repeats the one before is given that one's storage, so that a value a document gives
// every well of a plate is held once.
class SharedTexts
{
public:
    QString share(const QString& text)
    {
        if (text != m_last)
            m_last = text;
        return m_last;
    }

private:
    QString m_last;
};

// The values of a plate that spread over a replicate set (sample id, expected concentration and
// dilution factor), and the sets themselves, as they are read. Each write is stamped with the
// moment it came; a set keeps its last write, a well its own last write and, when it leaves a set,
// the set's last write since it joined, if later. A value then costs the same whatever the size of
// its set, and the plate takes every well's latest value once, at its end, as it would have had
// them had each write gone to every well of its set when it came.
class ReplicateLedger
{
public:
    enum Field { SampleId, Concentration, Dilution, FieldCount };

    struct Value
    {
        qint64 time = -1;
        double number = 0.0;
        QString text;
    };

    void write(Field field, int well, Value value, bool spread)
    {
        value.time = ++m_time;
        Well& w = m_wells[size_t(well)];
        w.values[field] = value;
        w.touched = true;
        if (spread && w.set != 0)
            m_sets[w.set][field] = value;
    }
    void join(int well, int set)
    {
        Well& w = m_wells[size_t(well)];
        settle(w);
        w.set = set;
        w.joined = ++m_time;
        w.touched = w.setChanged = true;
    }
    // Writes every well's latest values and set into the plate.
    void writeInto(CPlateData& plate, const QList<int>& analytes)
    {
        for (int index = 0; index < int(m_wells.size()); ++index) {
            Well& w = m_wells[size_t(index)];
            if (!w.touched)
                continue;
            settle(w);
            const CWellLocation location = wellAt(index);
            if (w.values[SampleId].time >= 0)
                plate.setSampleId(location, w.values[SampleId].text);
            for (int analyte : analytes) {
                if (w.values[Concentration].time >= 0)
                    plate.setExpectedConcentration(location, w.values[Concentration].number, analyte);
                if (w.values[Dilution].time >= 0)
                    plate.setDilutionFactor(location, w.values[Dilution].number, analyte);
            }
            if (w.setChanged)
                plate.setReplicateGroup(location, w.set);
        }
    }

private:
    using Values = std::array<Value, FieldCount>;
    struct Well
    {
        Values values;
        int set = 0;
        qint64 joined = 0;
        bool touched = false;
        bool setChanged = false;
    };

    // Takes into the well what its set was given since it joined, when later than its own.
    void settle(Well& w)
    {
        if (w.set == 0)
            return;
        const auto set = m_sets.constFind(w.set);
        if (set == m_sets.cend())
            return;
        for (int field = 0; field < FieldCount; ++field) {
            const Value& given = set.value()[size_t(field)];
            if (given.time >= w.joined && given.time > w.values[size_t(field)].time)
                w.values[size_t(field)] = given;
        }
    }

    std::array<Well, 384> m_wells {};
    QHash<int, Values> m_sets;
    qint64 m_time = 0;
};

// The sample groups to add to one standard curve, in order, once the whole document is read.
struct PendingCurve
{
    int experimentId = 0;
    int curveIndex = 0;
    QStringList names;
    QSet<QString> held;
};

class DocumentParser
{
public:
    using Source = std::function<QByteArray()>;

    DocumentParser(QXmlStreamReader& xml, Source source, CTest& test)
        : m_xml(xml)
        , m_source(std::move(source))
        , m_test(test)
        , m_analytes(test.analytes()->ids())
    {
    }

    bool parseDocument();
    // The rest of the document after the end of "test", counted against its allowance.
    bool drain();
    // What waits for the whole document: the sample groups of the curves, coloured by the groups of
    // that name on the plates.
    void finish();
    QString error() const { return m_error; }
    QString refusal() const { return m_refusal; }

private:
    // What an element kept so far earns of the document's allowance; a later element of the same
    // name replaces it.
    struct Kept
    {
        qint64 earned = 0;
        qint64 chars = 0;
    };

    bool fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        m_xml.raiseError(reason);
        return false;
    }
    // A document past one of the format's bounds: refused, with the reason for the user.
    bool refuse(const QString& reason)
    {
        if (m_error.isEmpty())
            m_refusal = reason;
        return fail(reason);
    }
    bool ok() const { return m_error.isEmpty() && !m_xml.hasError(); }
    bool nameIs(const char* name) const { return m_xml.name() == QLatin1String(name); }

    // Every token passes here: the document is fed as the stream reader asks for more, and nesting
    // and document types are checked wherever the parser is.
    QXmlStreamReader::TokenType next();
    bool feed();
    qint64 allowance() const { return DocumentLayout::room + DocumentLayout::slack * m_earned + m_keptChars; }
    QString allowanceRefusal(qint64 reached) const;
    // The next child start element of the current element; false at its end or on failure.
    bool nextChild();
    void skip();
    // The current element's text without its children's, each piece handed to add; refused past
    // maxTextChars.
    template <typename Add> bool collectText(Add add);
    QString text();

    // What the current element earns: its own lines as written at its fullest with a number in full;
    // a text it keeps earns its length besides, once.
    qint64 lineHere() const { return DocumentLayout::line(m_depth, m_xml.name().size(), 0); }
    void earnContainer() { m_earned += DocumentLayout::lines(m_depth, m_xml.name().size()); }
    void keep(Kept& slot, qint64 earned, qint64 chars = 0);
    ValueText valueText(Kept& slot);
    QString keptText(Kept& slot);
    // A name held once for all that give it (shareName), which counts it when first held.
    QString nameText(Kept& slot);
    bool counted(int* count, int limit, const QString& what);

    bool parseTest();
    void parseTestInfo();
    void parseExperiments();
    void parseExperiment();
    void parseStandards(int experimentId, QList<int>& curves);
    QStringList parseNameList(Kept& list);
    bool offerSampleGroups(int pending, const QStringList& names);
    const CCurveFitMap& fitMap(int fitOption);
    void parsePlates();
    void parsePlate();
    void parseGroups();
    void parseWells();
    void parseWell();
    void parseRawSignalValues(QMap<QString, double>& values);
    void parseAuditTrail();
    QDateTime auditTime(QStringView text);
    QString shareName(const QString& name);

    // A record's name, description, creator and creation time, shared by experiments and plates and
    // given to the record at its end: the later of two equal fields stands, and a name stands when the
    // manager would take it where it stands in the document.
    enum RecordField { RecordName, RecordDescription, RecordCreatedBy, RecordCreatedOn, RecordFieldCount };
    struct RecordFields
    {
        // The record's name when it was made.
        QString current;
        std::array<Kept, RecordFieldCount> kept;
        std::array<bool, RecordFieldCount> given {};
        std::array<QString, RecordFieldCount> texts;
    };
    bool parseRecordField(CTestDataManager* manager, RecordFields& fields);
    void applyRecordFields(CTestDataManager* manager, int id, const RecordFields& fields);

    // The plate being read.
    struct Plate
    {
        int id = 0;
        CPlateData* data = nullptr;
        int size = CPlateData::Plate384;
        int wells = 0;
        int groups = 0;
        int locations = 0;
        ReplicateLedger ledger;
        // The group of each well of this plate as made so far, and how many wells each holds.
        std::array<QString, 384> groupOf;
        QHash<QString, int> groupWells;
        std::array<bool, 384> hasResponse {};
        std::array<bool, 384> hasRawValues {};
        // Wells outside the 96-well grid given anything since the plate last took 96 wells.
        QList<int> outsideTouched;
        std::array<bool, 384> outsideListed {};
    };
    bool plateLocation(QStringView text, CWellLocation* location);
    void touch(int index);
    void shrinkPlate();
    void ungroup(const QList<CWellLocation>& wells);

    QXmlStreamReader& m_xml;
    Source m_source;
    CTest& m_test;
    const QList<int> m_analytes;
    MarkupScanner m_markup;
    QString m_error;
    QString m_refusal;
    bool m_sourceEnded = false;
    bool m_tokenSinceFeed = true;
    qint64 m_feedPieces = 1;
    qint64 m_fed = 0;
    qint64 m_earned = 0;
    qint64 m_keptChars = 0;
    int m_depth = 0;
    int m_plates = 0;
    int m_wells = 0;
    int m_experiments = 0;
    int m_curves = 0;
    int m_auditEntries = 0;
    int m_sampleGroupPairs = 0;
    Kept m_testInfo;
    Kept m_sharedNames;
    std::unique_ptr<Plate> m_plate;
    QList<PendingCurve> m_pendingCurves;
    QHash<int, CCurveFitMap> m_fitMaps;
    SharedTexts m_sampleIds;
    SharedTexts m_reasons;
    std::array<SharedTexts, 6> m_auditTexts;
    QSet<QString> m_names;
    QString m_lastTimeText;
    QDateTime m_lastTime;
};

QXmlStreamReader::TokenType DocumentParser::next()
{
    QXmlStreamReader::TokenType type = m_xml.readNext();
    while (type == QXmlStreamReader::Invalid && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
        && feed())
        type = m_xml.readNext();
    m_tokenSinceFeed = true;
    switch (type) {
    case QXmlStreamReader::StartElement:
        if (++m_depth > maxDocumentDepth)
            refuse(QStringLiteral("its elements nest deeper than %1 levels").arg(maxDocumentDepth));
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    case QXmlStreamReader::DTD:
        // Entities declared there would expand each reference beyond what the bytes hold.
        refuse(QStringLiteral("it declares a document type, which the instrument never writes"));
        break;
    default:
        break;
    }
    // A failure raises an error in the stream reader, which then gives nothing more.
    return m_error.isEmpty() ? type : QXmlStreamReader::Invalid;
}

bool DocumentParser::feed()
{
    if (m_sourceEnded || !m_error.isEmpty())
        return false;
    // The stream reader reads a token that the data it has does not hold whole from its start again
    // when it is given more (a long comment would cost the square of its length): while it gives no
    // token, each feed is twice the last.
    m_feedPieces = m_tokenSinceFeed ? 1 : std::min<qint64>(2 * m_feedPieces, qint64(1) << 20);
    m_tokenSinceFeed = false;
    QByteArray piece = m_source();
    for (qint64 more = m_feedPieces - 1; more > 0 && !piece.isEmpty(); --more) {
        const QByteArray next = m_source();
        if (next.isEmpty())
            break;
        piece += next;
    }
    if (piece.isEmpty()) {
        m_sourceEnded = true;
        return false;
    }
    // The bytes the document reaches are held to what its content so far allows before the stream
    // reader takes them: blanks, skipped elements and repeated fields cost no more than that.
    if (m_fed + piece.size() > allowance())
        return refuse(allowanceRefusal(m_fed + piece.size()));
    if (!m_markup.scan(piece.constData(), piece.size()))
        return refuse(m_markup.refusal());
    m_fed += piece.size();
    m_xml.addData(piece);
    return true;
}

QString DocumentParser::allowanceRefusal(qint64 reached) const
{
    return QStringLiteral("its document passes %1 bytes, %2 more than the %3 that its content up to there "
                          "allows (%4 plates, %5 wells, %6 audit trail entries and %7 characters of text)")
        .arg(reached)
        .arg(reached - allowance())
        .arg(allowance())
        .arg(m_plates)
        .arg(m_wells)
        .arg(m_auditEntries)
        .arg(m_keptChars);
}

bool DocumentParser::drain()
{
    while (ok() && !m_sourceEnded) {
        const QByteArray piece = m_source();
        if (piece.isEmpty()) {
            m_sourceEnded = true;
            break;
        }
        if (m_fed + piece.size() > allowance())
            return refuse(allowanceRefusal(m_fed + piece.size()));
        m_fed += piece.size();
    }
    return ok();
}

bool DocumentParser::nextChild()
{
    while (true) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
}

void DocumentParser::skip()
{
    int open = 1;
    while (open > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            --open;
            break;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return;
        default:
            break;
        }
    }
}

template <typename Add> bool DocumentParser::collectText(Add add)
{
    const QVarLengthArray<QChar, 32> field(m_xml.name().cbegin(), m_xml.name().cend());
    qsizetype size = 0;
    while (true) {
        switch (next()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            size += m_xml.text().size();
            if (size > maxTextChars)
                return refuse(QStringLiteral("its element \"%1\" holds more than %2 characters")
                                  .arg(QStringView(field.constData(), field.size()))
                                  .arg(maxTextChars));
            add(m_xml.text());
            break;
        case QXmlStreamReader::StartElement:
            skip();
            break;
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
}

QString DocumentParser::text()
{
    QString result;
    const bool read = collectText([&result](QStringView piece) {
        if (result.isNull())
            result = piece.toString();
        else
            result += piece;
    });
    return read ? result : QString();
}

void DocumentParser::keep(Kept& slot, qint64 earned, qint64 chars)
{
    m_earned += earned - slot.earned;
    m_keptChars += chars - slot.chars;
    slot.earned = earned;
    slot.chars = chars;
    if (m_keptChars > maxKeptTextChars)
        refuse(QStringLiteral("its texts hold more than %1 characters in all").arg(maxKeptTextChars));
}

ValueText DocumentParser::valueText(Kept& slot)
{
    const qint64 line = lineHere();
    ValueText value;
    if (!collectText([&value](QStringView piece) { value.append(piece.data(), piece.size()); }))
        value.clear();
    keep(slot, line + DocumentLayout::number);
    return value;
}

QString DocumentParser::nameText(Kept& slot)
{
    const qint64 line = lineHere();
    const QString value = text();
    keep(slot, line + DocumentLayout::number);
    return value;
}

QString DocumentParser::keptText(Kept& slot)
{
    const qint64 line = lineHere();
    const QString value = text();
    keep(slot, line + DocumentLayout::number, value.size());
    return value;
}

bool DocumentParser::counted(int* count, int limit, const QString& what)
{
    if (++*count > limit)
        return refuse(what.arg(limit));
    return true;
}

bool DocumentParser::parseDocument()
{
    if (nextChild() && nameIs("test")) {
        earnContainer();
        return parseTest();
    }
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    return fail(QStringLiteral("No test element"));
}

bool DocumentParser::parseTest()
{
    Kept description;
    Kept secure;
    while (nextChild()) {
        if (nameIs("description")) {
            const QString value = keptText(description);
            if (ok())
                m_test.setDescription(value);
        } else if (nameIs("secure")) {
            const bool value = viewOf(valueText(secure)) == QLatin1String("true");
            if (ok())
                m_test.setSecure(value);
        } else if (nameIs("testInfo")) {
            parseTestInfo();
        } else if (nameIs("experiments")) {
            parseExperiments();
        } else if (nameIs("plates")) {
            parsePlates();
        } else if (nameIs("auditTrail")) {
            parseAuditTrail();
        } else {
            skip();
        }
    }
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    return ok();
}

void DocumentParser::parseTestInfo()
{
    earnContainer();
    // The entries earn as they are read; as one test information they then replace the last one's.
    Kept information;
    QStringList lines;
    int count = 0;
    while (nextChild()) {
        if (!nameIs("headerEntry")) {
            skip();
            continue;
        }
        if (!counted(&count, maxHeaderEntries,
                QStringLiteral("its test information holds more than %1 header entries")))
            return;
        const qint64 line = lineHere();
        const QString entry = text();
        keep(information, information.earned + line + DocumentLayout::number,
            information.chars + entry.size());
        lines.append(entry);
    }
    if (!ok())
        return;
    keep(m_testInfo, 0, 0);
    m_testInfo = information;
    CTestXmlReader::applyHeaderLines(lines, m_test);
}

bool DocumentParser::parseRecordField(CTestDataManager* manager, RecordFields& fields)
{
    RecordField field = RecordFieldCount;
    if (nameIs("name"))
        field = RecordName;
    else if (nameIs("description"))
        field = RecordDescription;
    else if (nameIs("createdBy"))
        field = RecordCreatedBy;
    else if (nameIs("createdOn"))
        field = RecordCreatedOn;
    else
        return false;
    Kept& kept = fields.kept[field];
    const QString value = field == RecordCreatedOn ? viewOf(valueText(kept)).toString() : keptText(kept);
    if (!ok())
        return true;
    if (field == RecordName) {
        // Taken where it stands: a name of the manager's length that no other record holds (the
        // record's own names, the first and each taken since, are its to take again).
        const bool free = value == fields.current || manager->uniqueName(value) == value;
        if (!CTestDataManager::isAcceptableNameLength(value) || !free)
            return true;
    }
    fields.given[field] = true;
    fields.texts[field] = value;
    return true;
}

void DocumentParser::applyRecordFields(CTestDataManager* manager, int id, const RecordFields& fields)
{
    if (fields.given[RecordName])
        manager->rename(id, fields.texts[RecordName], false);
    if (fields.given[RecordDescription])
        manager->setDescription(id, fields.texts[RecordDescription]);
    if (fields.given[RecordCreatedBy])
        manager->setCreatedBy(id, fields.texts[RecordCreatedBy]);
    if (fields.given[RecordCreatedOn])
        manager->setCreatedOn(id, documentDateTime(fields.texts[RecordCreatedOn]));
}

void DocumentParser::parseExperiments()
{
    earnContainer();
    while (nextChild()) {
        if (!nameIs("experiment"))
            skip();
        else if (counted(&m_experiments, maxExperiments, QStringLiteral("it holds more than %1 experiments")))
            parseExperiment();
    }
}

void DocumentParser::parseExperiment()
{
    earnContainer();
    CExperiments* experiments = m_test.experiments();
    const int id = experiments->addDefault();
    RecordFields fields;
    fields.current = experiments->byId(id)->name();
    Kept unitsKept;
    bool unitsGiven = false;
    QString units;
    // This experiment's curves, as indexes into the pending curves.
    QList<int> curves;
    while (nextChild()) {
        if (parseRecordField(experiments, fields))
            continue;
        if (nameIs("units")) {
            units = keptText(unitsKept);
            unitsGiven = true;
        } else if (nameIs("standards")) {
            parseStandards(id, curves);
        } else if (nameIs("sampleGroups")) {
            earnContainer();
            Kept list;
            const QStringList names = parseNameList(list);
            // Offered to every curve the experiment has at this point: before its standards, none.
            if (curves.isEmpty())
                keep(list, 0, 0);
            for (int pending : std::as_const(curves)) {
                if (!offerSampleGroups(pending, names))
                    break;
            }
        } else {
            skip();
        }
    }
    applyRecordFields(experiments, id, fields);
    if (unitsGiven && m_test.analytes()->count() > 0)
        m_test.analytes()->setUnits(m_test.analytes()->idAt(0), units);
}

const CCurveFitMap& DocumentParser::fitMap(int fitOption)
{
    auto it = m_fitMaps.find(fitOption);
    if (it == m_fitMaps.end()) {
        CCurveFitMap fit;
        for (int analyteId : m_analytes)
            fit.insert(analyteId, fitOption);
        it = m_fitMaps.insert(fitOption, fit);
    }
    return it.value();
}

void DocumentParser::parseStandards(int experimentId, QList<int>& curves)
{
    earnContainer();
    CExperiments* experiments = m_test.experiments();
    int fitOption = CCurveFit::FourPL;
    while (nextChild()) {
        if (!counted(
                &m_curves, maxCurves, QStringLiteral("its experiments hold more than %1 standard curves")))
            return;
        earnContainer();
        Kept groupNameKept;
        Kept fitKept;
        Kept colorKept;
        Kept list;
        QString groupName;
        QColor color;
        QStringList sampleGroups;
        while (nextChild()) {
            if (nameIs("groupName")) {
                groupName = keptText(groupNameKept);
            } else if (nameIs("curveFit")) {
                const int value = toInt(viewOf(valueText(fitKept)));
                if (!ok())
                    return;
                if (!CCurveFit::isFitOption(value)) {
                    fail(QStringLiteral("Fit option out of range: %1").arg(value));
                    return;
                }
                fitOption = value;
            } else if (nameIs("color")) {
                color = QColor(viewOf(valueText(colorKept)).trimmed().toString());
            } else if (nameIs("sampleGroups")) {
                // The later list stands.
                keep(list, 0, 0);
                earnContainer();
                sampleGroups = parseNameList(list);
            } else {
                skip();
            }
        }
        if (!ok())
            return;
        experiments->appendCurve(experimentId, groupName, fitMap(fitOption), color, false);
        m_pendingCurves.append(PendingCurve { experimentId, int(curves.size()), {}, {} });
        curves.append(int(m_pendingCurves.size()) - 1);
        if (!offerSampleGroups(curves.constLast(), sampleGroups))
            return;
    }
}

QStringList DocumentParser::parseNameList(Kept& list)
{
    QStringList names;
    while (nextChild()) {
        const qint64 line = lineHere();
        const QString name = text();
        if (!ok())
            break;
        keep(list, list.earned + line + DocumentLayout::number, list.chars);
        names.append(shareName(name));
    }
    return names;
}

// Each name offered counts, repeats too: a curve looks each one up among its groups.
bool DocumentParser::offerSampleGroups(int pending, const QStringList& names)
{
    m_sampleGroupPairs += int(names.size());
    if (m_sampleGroupPairs > maxSampleGroupPairs)
        return refuse(QStringLiteral("its curves are paired with more than %1 sample groups in all")
                          .arg(maxSampleGroupPairs));
    PendingCurve& curve = m_pendingCurves[pending];
    for (const QString& name : names) {
        if (curve.held.contains(name))
            continue;
        curve.held.insert(name);
        curve.names.append(name);
    }
    return true;
}

QString DocumentParser::shareName(const QString& name)
{
    auto it = m_names.constFind(name);
    if (it == m_names.cend()) {
        it = m_names.insert(name);
        // A name is held once however many curves or wells give it.
        keep(m_sharedNames, m_sharedNames.earned, m_sharedNames.chars + name.size());
    }
    return *it;
}

void DocumentParser::parsePlates()
{
    earnContainer();
    while (nextChild()) {
        if (!nameIs("plate"))
            skip();
        else if (counted(&m_plates, maxDocumentPlates, QStringLiteral("it holds more than %1 plates")))
            parsePlate();
    }
}

void DocumentParser::parsePlate()
{
    earnContainer();
    CPlates* plates = m_test.plates();
    m_plate = std::make_unique<Plate>();
    Plate& plate = *m_plate;
    plate.id = plates->addDefault();
    plate.data = plates->editableById(plate.id);
    RecordFields fields;
    fields.current = plate.data->name();
    std::array<Kept, 6> kept;
    while (nextChild()) {
        if (parseRecordField(plates, fields))
            continue;
        if (nameIs("groups")) {
            parseGroups();
        } else if (nameIs("wells")) {
            parseWells();
        } else if (nameIs("size")) {
            // The size applies where it stands: wells outside the 96-well grid are given back as
            // they were when the plate takes 96 wells.
            const int size = viewOf(valueText(kept[0])) == QLatin1String("384") ? CPlateData::Plate384
                                                                                : CPlateData::Plate96;
            if (ok() && plate.size == CPlateData::Plate384 && size == CPlateData::Plate96)
                shrinkPlate();
            plate.size = size;
        } else if (nameIs("quad1Name") || nameIs("quad2Name") || nameIs("quad3Name") || nameIs("quad4Name")) {
            const int quadrant = m_xml.name().at(4).digitValue();
            const QString name = keptText(kept[size_t(quadrant)]);
            if (!ok() || name.isEmpty())
                continue;
            if (quadrant == 1)
                plate.data->setQuad1Name(name);
            else if (quadrant == 2)
                plate.data->setQuad2Name(name);
            else if (quadrant == 3)
                plate.data->setQuad3Name(name);
            else
                plate.data->setQuad4Name(name);
        } else if (nameIs("type")) {
            const QString type = keptText(kept[5]);
            if (ok())
                plate.data->setPlateType(type);
        } else {
            skip();
        }
    }
    plate.ledger.writeInto(*plate.data, m_analytes);
    // The plate took 96 wells last: those outside its grid were given back as the size came, and
    // nothing reached them since; the manager now resets them as its size changes.
    if (plate.size == CPlateData::Plate96)
        plates->setPlateSize(plate.id, CPlateData::Plate96);
    applyRecordFields(plates, plate.id, fields);
    m_plate.reset();
}

bool DocumentParser::plateLocation(QStringView text, CWellLocation* location)
{
    if (!locationOnPlate(text, m_plate->size, location))
        return fail(QStringLiteral("Well name outside the plate: ") + text.left(16).toString());
    touch(wellIndex(*location));
    return true;
}

void DocumentParser::touch(int index)
{
    Plate& plate = *m_plate;
    if (plate.size == CPlateData::Plate384 && outsideQuadrant(index) && !plate.outsideListed[size_t(index)]) {
        plate.outsideListed[size_t(index)] = true;
        plate.outsideTouched.append(index);
    }
}

// As the manager takes 96 wells from 384, for the wells outside the grid that were given anything
// since the plate last took 96 wells; the others are as that left them.
void DocumentParser::shrinkPlate()
{
    Plate& plate = *m_plate;
    QList<CWellLocation> wells;
    wells.reserve(plate.outsideTouched.size());
    for (int index : std::as_const(plate.outsideTouched)) {
        wells.append(wellAt(index));
        plate.outsideListed[size_t(index)] = false;
        plate.ledger.write(ReplicateLedger::SampleId, index, { -1, 0.0, QStringLiteral("") }, false);
        if (plate.hasResponse[size_t(index)])
            plate.ledger.write(ReplicateLedger::Concentration, index, { -1, 0.0, QString() }, false);
        plate.ledger.join(index, 0);
    }
    plate.outsideTouched.clear();
    ungroup(wells);
}

void DocumentParser::ungroup(const QList<CWellLocation>& wells)
{
    Plate& plate = *m_plate;
    bool grouped = false;
    for (const CWellLocation& well : wells) {
        QString& group = plate.groupOf[size_t(wellIndex(well))];
        if (group.isEmpty())
            continue;
        grouped = true;
        const auto held = plate.groupWells.find(group);
        if (held != plate.groupWells.end() && --held.value() <= 0)
            plate.groupWells.erase(held);
        group.clear();
    }
    if (grouped)
        m_test.plates()->ungroupWells(plate.id, wells);
}

void DocumentParser::parseGroups()
{
    earnContainer();
    Plate& plate = *m_plate;
    CPlates* plates = m_test.plates();
    while (nextChild()) {
        if (!counted(&plate.groups, maxPlateWells, QStringLiteral("a plate holds more than %1 groups")))
            return;
        earnContainer();
        // Children by position: name, type, then the container of locations.
        Kept nameKept;
        Kept typeKept;
        QString name;
        int type = CGroupData::Blank;
        QList<CWellLocation> locations;
        int position = 0;
        while (nextChild()) {
            if (position == 0) {
                name = keptText(nameKept);
            } else if (position == 1) {
                type = groupTypeOf(viewOf(valueText(typeKept)));
            } else if (position == 2) {
                earnContainer();
                while (nextChild()) {
                    Kept locationKept;
                    CWellLocation well;
                    if (counted(&plate.locations, maxPlateWells,
                            QStringLiteral("the groups of a plate list more than %1 wells"))
                        && plateLocation(viewOf(valueText(locationKept)), &well))
                        locations.append(well);
                }
            } else {
                skip();
            }
            ++position;
        }
        if (!ok())
            return;
        // The wells leave their groups first, as the manager has them do; a name that another plate
        // holds is then made unique as the manager makes it, without looking for it among them all.
        ungroup(locations);
        QString wanted = name;
        if (type != CGroupData::Blank && !plate.groupWells.contains(name))
            wanted = plates->plateGroupRegistry()->uniqueGroupName(type, name);
        const QString group = plates->groupWells(plate.id, locations, CGroupData::GroupType(type),
            CReplicateData(1, 0, 0.0, 1, 1.0, false), wanted);
        for (const CWellLocation& well : std::as_const(locations)) {
            const int index = wellIndex(well);
            plate.data->setReplicateGroup(well, 0);
            // What grouping wrote into the well, as the ledger must know it.
            plate.ledger.write(ReplicateLedger::SampleId, index, { -1, 0.0, QStringLiteral("") }, false);
            plate.ledger.write(ReplicateLedger::Concentration, index, { -1, 0.0, QString() }, false);
            plate.ledger.write(ReplicateLedger::Dilution, index, { -1, 1.0, QString() }, false);
            plate.ledger.join(index, 0);
            QString& of = plate.groupOf[size_t(index)];
            if (!group.isEmpty() && of != group) {
                of = group;
                ++plate.groupWells[group];
            }
        }
    }
}

void DocumentParser::parseWells()
{
    earnContainer();
    while (nextChild()) {
        if (!nameIs("well"))
            skip();
        else if (counted(&m_plate->wells, maxPlateWells, QStringLiteral("a plate lists more than %1 wells")))
            parseWell();
    }
}

void DocumentParser::parseWell()
{
    earnContainer();
    ++m_wells;
    Plate& plate = *m_plate;
    if (!nextChild())
        return;
    // The fields a well element may hold after its location, in the order of kWellFields.
    enum Field {
        SampleId,
        ReplicateGroup,
        Concentration,
        Dilution,
        DetectedEvents,
        Noise,
        Defects,
        ScanTime,
        SignalToNoise,
        ScanMode,
        RawSignalValues,
        RunStatus,
        Outlier,
        OutlierReason,
        Location,
        FieldCount
    };
    std::array<Kept, FieldCount> kept;
    CWellLocation well;
    if (!plateLocation(viewOf(valueText(kept[Location])), &well))
        return;
    const int index = wellIndex(well);
    // Values that reach the replicate set go to the ledger as they come; the well's own values are
    // gathered, the later of two equal fields standing, and given to the plate at the well's end.
    bool hasResponse = false;
    double response = 0.0;
    QMap<QString, double> raw;
    QSet<QString> rawNames;
    bool hasStatus = false;
    int status = 0;
    bool hasOutlier = false;
    bool outlier = false;
    bool hasReason = false;
    QString reason;
    const auto number = [&](Field field) { return toDouble(viewOf(valueText(kept[field]))); };
    const auto integer = [&](Field field) { return toInt(viewOf(valueText(kept[field]))); };
    while (nextChild()) {
        switch (indexOfName(m_xml.name(), kWellFields)) {
        case SampleId: {
            const QString id = keptText(kept[SampleId]);
            plate.ledger.write(ReplicateLedger::SampleId, index, { -1, 0.0, m_sampleIds.share(id) }, true);
            break;
        }
        case ReplicateGroup: {
            const int group = integer(ReplicateGroup);
            if (group > kMaxReplicateGroup) {
                fail(QStringLiteral("Replicate group out of range"));
                return;
            }
            if (group > 0)
                plate.ledger.join(index, group);
            break;
        }
        case Concentration:
            plate.ledger.write(
                ReplicateLedger::Concentration, index, { -1, number(Concentration), QString() }, true);
            break;
        case Dilution:
            plate.ledger.write(ReplicateLedger::Dilution, index, { -1, number(Dilution), QString() }, true);
            break;
        case DetectedEvents:
            response = number(DetectedEvents);
            hasResponse = true;
            raw.insert(QStringLiteral("Response"), response);
            break;
        case Noise:
            raw.insert(QStringLiteral("Noise"), number(Noise));
            break;
        case Defects:
            raw.insert(QStringLiteral("Defects"), number(Defects));
            break;
        case ScanTime:
            raw.insert(QStringLiteral("Scan Time (sec)"), number(ScanTime));
            break;
        case SignalToNoise:
            raw.insert(QStringLiteral("SNR"), number(SignalToNoise));
            break;
        case ScanMode:
            raw.insert(QStringLiteral("Scan Mode"), double(integer(ScanMode)));
            break;
        case RawSignalValues: {
            earnContainer();
            QMap<QString, double> values;
            parseRawSignalValues(values);
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                raw.insert(it.key(), it.value());
                rawNames.insert(it.key());
            }
            if (rawNames.size() > maxRawSignalValues) {
                refuse(QStringLiteral("a well holds more than %1 raw signal values").arg(maxRawSignalValues));
                return;
            }
            break;
        }
        case RunStatus:
            status = integer(RunStatus);
            if (ok() && (status < 0 || status > 2)) {
                fail(QStringLiteral("Run status out of range"));
                return;
            }
            hasStatus = true;
            break;
        case Outlier: {
            const bool flag = viewOf(valueText(kept[Outlier])) == QLatin1String("true");
            // The flag reaches only analytes that have a response when it comes.
            if (hasResponse || plate.hasResponse[size_t(index)]) {
                hasOutlier = true;
                outlier = flag;
            }
            break;
        }
        case OutlierReason: {
            const QString text = keptText(kept[OutlierReason]);
            if (hasResponse || plate.hasResponse[size_t(index)]) {
                hasReason = true;
                reason = text;
            }
            break;
        }
        default:
            skip();
            break;
        }
    }
    if (!ok())
        return;
    CPlateData& data = *plate.data;
    if (hasResponse) {
        for (int analyte : m_analytes)
            data.setResponse(well, response, analyte);
        plate.hasResponse[size_t(index)] = true;
    }
    if (!raw.isEmpty()) {
        for (int analyte : m_analytes) {
            if (!plate.hasRawValues[size_t(index)]) {
                data.setRawSignalValues(well, raw, analyte);
                continue;
            }
            // The well was listed before: its values stay where these give none.
            QMap<QString, double> merged = data.well(well).rawSignalValues(analyte);
            merged.insert(raw);
            data.setRawSignalValues(well, merged, analyte);
        }
        plate.hasRawValues[size_t(index)] = true;
    }
    if (hasStatus)
        data.setRunStatus(well, status);
    if (hasOutlier)
        data.setOutlier(well, outlier, -1);
    if (hasReason)
        data.setOutlierReason(well, m_reasons.share(reason), -1);
}

void DocumentParser::parseRawSignalValues(QMap<QString, double>& values)
{
    while (nextChild()) {
        earnContainer();
        // Children by position: the name, then the value.
        Kept nameKept;
        Kept valueKept;
        QString name;
        double value = 0.0;
        int position = 0;
        while (nextChild()) {
            if (position == 0)
                name = nameText(nameKept);
            else if (position == 1)
                value = toDouble(viewOf(valueText(valueKept)));
            else
                skip();
            ++position;
        }
        if (!ok())
            return;
        values.insert(shareName(name), value);
        if (values.size() > maxRawSignalValues) {
            refuse(QStringLiteral("a well holds more than %1 raw signal values").arg(maxRawSignalValues));
            return;
        }
    }
}

QDateTime DocumentParser::auditTime(QStringView text)
{
    if (text != m_lastTimeText || m_lastTimeText.isNull()) {
        m_lastTimeText = text.toString();
        m_lastTime = QDateTime::fromString(text, Qt::ISODate);
    }
    return m_lastTime;
}

void DocumentParser::parseAuditTrail()
{
    earnContainer();
    while (nextChild()) {
        if (!nameIs("auditTrailEntry")) {
            skip();
            continue;
        }
        if (!counted(&m_auditEntries, maxAuditEntries,
                QStringLiteral("its audit trail holds more than %1 entries")))
            return;
        earnContainer();
        enum Field { Time, User, Hostname, Signature, Description, Entity, Before, After, FieldCount };
        std::array<Kept, FieldCount> kept;
        AuditTrailEntry entry;
        // Texts that repeat the entry before share its storage: a trail repeats users and computers.
        const auto shared = [&](Field field) {
            const QString value = keptText(kept[field]);
            return field < Before ? m_auditTexts[size_t(field - User)].share(value) : value;
        };
        while (nextChild()) {
            if (nameIs("time"))
                entry.setTime(auditTime(viewOf(valueText(kept[Time]))));
            else if (nameIs("user"))
                entry.setUser(shared(User));
            else if (nameIs("hostname"))
                entry.setComputer(shared(Hostname));
            else if (nameIs("signature"))
                entry.setSigned(viewOf(valueText(kept[Signature])) == QLatin1String("true"));
            else if (nameIs("description"))
                entry.setDescription(shared(Description));
            else if (nameIs("entity"))
                entry.setEntity(shared(Entity));
            else if (nameIs("before"))
                entry.setBefore(QVariant(shared(Before)));
            else if (nameIs("after"))
                entry.setAfter(QVariant(shared(After)));
            else
                skip();
        }
        if (ok())
            m_test.addAuditTrailEntry(entry);
    }
}

// The type of the group of each name on the first plate that holds it.
QHash<QString, int> groupTypes(const CPlates* plates, const QSet<QString>& names)
{
    QHash<QString, int> types;
    for (int p = 0; p < plates->count() && types.size() < names.size(); ++p) {
        const CPlateData* plate = plates->at(p);
        for (const CWellLocation& location : plate->wellLocations()) {
            const CGroupData group = plate->well(location).group();
            if (group.type() != CGroupData::Blank && names.contains(group.name())
                && !types.contains(group.name()))
                types.insert(group.name(), group.type());
        }
    }
    return types;
}

void DocumentParser::finish()
{
    CExperiments* experiments = m_test.experiments();
    CPlates* plates = m_test.plates();
    QSet<QString> names;
    for (const PendingCurve& curve : std::as_const(m_pendingCurves))
        names.unite(curve.held);
    const QHash<QString, int> types = groupTypes(plates, names);
    // Each curve takes its sample groups in one pass, coloured as their groups on the plates are.
    for (const PendingCurve& curve : std::as_const(m_pendingCurves)) {
        if (curve.names.isEmpty())
            continue;
        QList<QColor> colors;
        colors.reserve(curve.names.size());
        for (const QString& name : curve.names)
            colors.append(CGroupData::colorForType(types.value(name, CGroupData::Blank)));
        experiments->addSampleGroups(curve.experimentId, curve.curveIndex, curve.names, colors);
    }
    m_pendingCurves.clear();

    // Sample groups the test held before without a colour.
    QHash<QString, int> others;
    bool looked = false;
    for (int e = 0; e < experiments->count(); ++e) {
        const CExperimentData* experiment = experiments->at(e);
        const int id = experiments->idAt(e);
        for (int curve = 0; curve < experiment->curveCount(); ++curve) {
            const QList<QColor> colors = experiment->sampleGroupColors(curve);
            if (std::all_of(colors.cbegin(), colors.cend(), [](const QColor& c) { return c.isValid(); }))
                continue;
            const QStringList groups = experiment->sampleGroups(curve);
            if (!looked) {
                QSet<QString> all;
                for (int f = 0; f < experiments->count(); ++f) {
                    const QStringList allGroups = experiments->at(f)->allSampleGroups();
                    all.unite(QSet<QString>(allGroups.cbegin(), allGroups.cend()));
                }
                others = groupTypes(plates, all);
                looked = true;
            }
            for (qsizetype i = 0; i < groups.size(); ++i) {
                if (!colors.value(i).isValid())
                    experiments->setSampleGroupColor(id, curve, groups.at(i),
                        CGroupData::colorForType(others.value(groups.at(i), CGroupData::Blank)));
            }
        }
    }
}

QStringList novraxTable(const QString& value)
{
    QStringList cells { QStringLiteral("Test"), QStringLiteral("Time"), QStringLiteral("Result"),
        QStringLiteral("\n") };
    if (value.isEmpty())
        return cells;
    const QStringList blocks = value.split(QStringLiteral("\n\n"));
    for (const QString& block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        for (int i = 0; i < 3; ++i)
            cells.append(lines.value(i).split(QLatin1Char(',')).value(1));
        cells.append(QStringLiteral("\n"));
    }
    return cells;
}

} // namespace

bool CTestXmlReader::read(CTest& test)
{
    m_errorText.clear();
    m_refusalText.clear();
#if defined(Q_OS_UNIX)
    // Local times are taken from the zone the system has now.
    tzset();
#endif
    bool result = false;
    {
        const std::unique_ptr<QXmlStreamReader> xml = createReader();
        // Nothing watches a test being read; a group that a later group element empties on its plate
        // leaves the experiments read before as they were.
        const QSignalBlocker quiet(test.plates());
        DocumentParser parser(
            *xml, [this] { return nextPiece(); }, test);
        result = parser.parseDocument() && parser.drain();
        parser.finish();
        m_errorText = parser.error();
        m_refusalText = parser.refusal();
    }
    if (result && !wholeDocument()) {
        result = false;
        m_errorText = QStringLiteral("The document does not expand whole to its declared size");
    }
    test.setModified(false);
    return result;
}

void CTestXmlReader::applyHeaderLines(const QStringList& lines, CTest& test)
{
#if defined(Q_OS_UNIX)
    tzset();
#endif
    QList<MetadataField> fields;
    QString lastExecutedOn;
    QDateTime executedOn;
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString value = (colon < 0 ? line : line.mid(colon + 1)).trimmed();
        auto starts = [&line](const char* key) { return line.startsWith(QLatin1String(key)); };
        if (starts("SerialNumber")) {
            test.setInstrumentSerialNumber(value);
            fields.append(MetadataField(QStringLiteral("Instrument Serial Number"), value));
        } else if (starts("Description")) {
            test.setDescription(value);
            fields.append(MetadataField(QStringLiteral("Description"), value));
        } else if (starts("Original Template Filename")) {
            test.setOriginalTemplateFilename(value);
            fields.append(MetadataField(QStringLiteral("OriginalTemplateFilename"), value));
        } else if (starts("ExecutedBy")) {
            test.setExecutedBy(value);
            fields.append(MetadataField(QStringLiteral("Executed By"), value));
        } else if (starts("ExecutedOn")) {
            if (value != lastExecutedOn || executedOn.isNull()) {
                lastExecutedOn = value;
                executedOn = documentDateTime(value);
            }
            test.setExecutedOn(executedOn);
            fields.append(MetadataField(QStringLiteral("Executed On"), executedOn.toString(Qt::TextDate)));
        } else if (starts("NovraxResults")) {
            test.setNovraxResults(value);
            fields.append(MetadataField(QStringLiteral("NOVRAX Results"), novraxTable(value), 1));
        } else if (starts("InstrumentVersion")) {
            test.setInstrumentVersion(value);
            fields.append(MetadataField(QStringLiteral("Instrument SW Version"), value));
        } else if (starts("AnalysisVersion")) {
            test.setAnalysisVersion(value);
            fields.append(MetadataField(QStringLiteral("Analysis SW Version"), value));
        } else if (starts("DataFilePath")) {
            fields.append(MetadataField(QStringLiteral("OZD File Path"), value));
        }
    }
    test.setMetadata(fields);
    test.setHeaderEntries(lines);
}

CTestXmlStringReader::CTestXmlStringReader(const QString& document)
    : m_document(document)
{
}

std::unique_ptr<QXmlStreamReader> CTestXmlStringReader::createReader()
{
    m_position = 0;
    auto xml = std::make_unique<QXmlStreamReader>();
    // The text is decoded already: the pieces are its UTF-8, whatever its declaration names.
    xml->addData(QString());
    return xml;
}

QByteArray CTestXmlStringReader::nextPiece()
{
    if (m_position >= m_document.size())
        return QByteArray();
    qsizetype end = std::min(m_document.size(), m_position + pieceBytes / 2);
    // A piece never ends between the two halves of a surrogate pair.
    if (end < m_document.size() && m_document.at(end - 1).isHighSurrogate())
        ++end;
    const QByteArray piece = QStringView(m_document).mid(m_position, end - m_position).toUtf8();
    m_position = end;
    return piece;
}

class CTestXmlByteArrayReader::Expansion
{
public:
    explicit Expansion(const QByteArray& block)
        : stream(block)
    {
    }
    BoundedInflate::Stream stream;
};

CTestXmlByteArrayReader::CTestXmlByteArrayReader(const QByteArray& bytes, bool plainXml)
    : m_bytes(bytes)
    , m_plainXml(plainXml)
{
}

CTestXmlByteArrayReader::~CTestXmlByteArrayReader() = default;

std::unique_ptr<QXmlStreamReader> CTestXmlByteArrayReader::createReader()
{
    m_position = 0;
    if (!m_plainXml)
        m_expansion = std::make_unique<Expansion>(m_bytes);
    return std::make_unique<QXmlStreamReader>();
}

QByteArray CTestXmlByteArrayReader::nextPiece()
{
    if (m_plainXml) {
        const QByteArray piece = m_bytes.mid(m_position, pieceBytes);
        m_position += piece.size();
        return piece;
    }
    if (!m_expansion)
        return QByteArray();
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    const qsizetype produced = m_expansion->stream.read(reinterpret_cast<Bytef*>(piece.data()), piece.size());
    piece.truncate(produced);
    return piece;
}

bool CTestXmlByteArrayReader::wholeDocument() const
{
    if (m_plainXml)
        return true;
    if (!m_expansion)
        return false;
    // Parsing may end before the last piece: what is left only has to expand.
    if (m_expansion->stream.state() == BoundedInflate::Stream::Running)
        return false;
    return m_expansion->stream.whole();
}

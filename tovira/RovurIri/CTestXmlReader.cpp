#include "CTestXmlReader.h"

#include "AuditTrailEntry.h"
#include "BoundedInflate.h"
#include "CAnalytes.h"
#include "CCurveFit.h"
#include "CExperimentData.h"
#include "CExperiments.h"
#include "CGroupData.h"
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
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcXml, "tovira.rovuriri.xml")

using namespace RovurIriLimits;

constexpr int kMaxReplicateGroup = 100000;

QString documentTooLarge(qint64 bytes)
{
    return QStringLiteral("its document holds %1 bytes, more than the %2 the instrument writes for a plate")
        .arg(bytes)
        .arg(maxDocumentBytes);
}

// Whether a qCompress block's bytes after its declared size begin a zlib stream (RFC 1950): a
// deflate method with a window of up to 32 KiB and a header that checks.
bool startsZlibStream(const QByteArray& block)
{
    if (block.size() < 6)
        return false;
    const auto method = uchar(block.at(4));
    const auto flags = uchar(block.at(5));
    return (method & 0x0f) == 8 && (method >> 4) <= 7 && (method * 256 + flags) % 31 == 0;
}

// Follows the markup of a document as it passes, before the stream reader sees it: no tag longer
// than maxTagBytes, and no document type declaration, whose entities would expand each reference to
// more than the bytes hold. Comments, CDATA sections and processing instructions pass unbounded.
class MarkupScanner
{
public:
    template <typename Char> bool scan(const Char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size && m_refusal.isEmpty(); ++i)
            step(char16_t(data[i]));
        return m_refusal.isEmpty();
    }
    QString refusal() const { return m_refusal; }

private:
    enum State { Text, AfterLt, Tag, Quoted, Bang, BangDash, Comment, CData, Instruction };

    void step(char16_t c)
    {
        const char16_t before = m_previous;
        const char16_t beforeThat = m_beforePrevious;
        m_beforePrevious = m_previous;
        m_previous = c;
        switch (m_state) {
        case Text:
            if (c == u'<') {
                m_state = AfterLt;
                m_tagBytes = 1;
            }
            return;
        case AfterLt:
            if (c == u'!') {
                m_state = Bang;
                return;
            }
            if (c == u'?') {
                m_state = Instruction;
                return;
            }
            m_state = Tag;
            break;
        case Bang:
            if (c == u'-')
                m_state = BangDash;
            else if (c == u'[')
                m_state = CData;
            else
                m_refusal = QStringLiteral("it declares a document type, which the instrument never writes");
            return;
        case BangDash:
            m_state = c == u'-' ? Comment : Tag;
            return;
        case Comment:
            if (c == u'>' && before == u'-' && beforeThat == u'-')
                m_state = Text;
            return;
        case CData:
            if (c == u'>' && before == u']' && beforeThat == u']')
                m_state = Text;
            return;
        case Instruction:
            if (c == u'>' && before == u'?')
                m_state = Text;
            return;
        case Quoted:
            if (c == m_quote)
                m_state = Tag;
            break;
        case Tag:
            if (c == u'>') {
                m_state = Text;
                return;
            }
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_state = Quoted;
            }
            break;
        }
        if (++m_tagBytes > maxTagBytes)
            m_refusal = QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes);
    }

    State m_state = Text;
    qsizetype m_tagBytes = 0;
    char16_t m_quote = 0;
    char16_t m_previous = 0;
    char16_t m_beforePrevious = 0;
    QString m_refusal;
};

QDateTime documentDateTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (time.isValid() && time.timeSpec() == Qt::UTC) {
        const QDateTime local = time.toLocalTime();
        time = local.toOffsetFromUtc(local.offsetFromUtc());
    }
    return time;
}

int toInt(const QString& text)
{
    return text.toInt();
}

double toDouble(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int groupTypeOf(const QString& text)
{
    if (text == QLatin1String("Standard Curve"))
        return CGroupData::Standard;
    if (text == QLatin1String("Control"))
        return CGroupData::Control;
    if (text == QLatin1String("Unknown"))
        return CGroupData::Unknown;
    return CGroupData::Blank;
}

class DocumentParser
{
public:
    DocumentParser(QXmlStreamReader& xml, CTest& test)
        : m_xml(xml)
        , m_test(test)
    {
    }

    bool parseDocument();
    QString error() const { return m_error; }
    QString refusal() const { return m_refusal; }

private:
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

    // Every token passes here, so nesting and document types are checked wherever the parser is.
    QXmlStreamReader::TokenType next();
    // The next child start element of the current element; false at its end or on failure.
    bool nextChild();
    void skip();
    // The current element's text without its children's, refused past the given length.
    QString text(int limit);
    QString text() { return text(maxValueChars); }
    QString name() { return text(maxNameChars); }
    QString longText() { return text(maxTextChars); }
    // A field the instrument writes once in its element; a repeat is refused.
    bool once(QSet<QString>& seen);
    bool counted(int* count, int limit, const QString& what);

    bool parseTest();
    bool parseRecordField(CTestDataManager* manager, int id, QSet<QString>& seen);
    void parseTestInfo();
    void parseExperiment();
    void parseStandards(int experimentId, QList<int>& curveSampleGroups);
    QStringList parseNameList(int limit);
    bool countSampleGroups(QList<int>& curveSampleGroups, int curve, qsizetype names);
    // What a plate's elements have added so far, against the plate's bounds.
    struct PlateCounts
    {
        int groups = 0;
        int locations = 0;
        int wells = 0;
        QHash<int, int> replicateWells;
    };
    void parsePlate();
    void parseGroups(int plateId, PlateCounts& counts);
    void parseWells(int plateId, PlateCounts& counts);
    void parseWell(int plateId, PlateCounts& counts);
    void parseRawSignalValues(int plateId, const CWellLocation& location, int* values);
    void parseAuditTrail();
    bool location(int plateId, const QString& name, CWellLocation* location);

    QXmlStreamReader& m_xml;
    CTest& m_test;
    QString m_error;
    QString m_refusal;
    int m_depth = 0;
    int m_plates = 0;
    int m_experiments = 0;
    int m_headerEntries = 0;
    int m_auditEntries = 0;
    int m_sampleGroupPairs = 0;
};

QXmlStreamReader::TokenType DocumentParser::next()
{
    const QXmlStreamReader::TokenType type = m_xml.readNext();
    if (type == QXmlStreamReader::StartElement) {
        if (++m_depth > maxDocumentDepth)
            refuse(QStringLiteral("its elements nest deeper than %1 levels").arg(maxDocumentDepth));
    } else if (type == QXmlStreamReader::EndElement) {
        --m_depth;
    } else if (type == QXmlStreamReader::DTD) {
        // Entities declared there would expand each reference beyond what the bytes hold.
        refuse(QStringLiteral("it declares a document type, which the instrument never writes"));
    }
    return ok() ? type : QXmlStreamReader::Invalid;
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

QString DocumentParser::text(int limit)
{
    const QString field = m_xml.name().toString();
    QString result;
    while (true) {
        switch (next()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (result.size() + m_xml.text().size() > limit) {
                refuse(
                    QStringLiteral("its element \"%1\" holds more than %2 characters").arg(field).arg(limit));
                return QString();
            }
            result += m_xml.text();
            break;
        case QXmlStreamReader::StartElement:
            skip();
            break;
        case QXmlStreamReader::EndElement:
            return result;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return QString();
        default:
            break;
        }
    }
}

bool DocumentParser::once(QSet<QString>& seen)
{
    const QString field = m_xml.name().toString();
    if (seen.contains(field))
        return refuse(QStringLiteral("its element \"%1\" is repeated within one element").arg(field));
    seen.insert(field);
    return true;
}

bool DocumentParser::counted(int* count, int limit, const QString& what)
{
    if (++*count > limit)
        return refuse(what.arg(limit));
    return true;
}

bool DocumentParser::location(int plateId, const QString& name, CWellLocation* location)
{
    const CPlateData* plate = m_test.plates()->byId(plateId);
    if (!plate || !plate->checkedLocation(name.trimmed(), location))
        return fail(QStringLiteral("Well name outside the plate: ") + name.left(16));
    return true;
}

bool DocumentParser::parseDocument()
{
    if (nextChild() && nameIs("test"))
        return parseTest();
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    return fail(QStringLiteral("No test element"));
}

bool DocumentParser::parseTest()
{
    QSet<QString> seen;
    while (nextChild()) {
        if (nameIs("description")) {
            if (once(seen))
                m_test.setDescription(longText());
        } else if (nameIs("secure")) {
            if (once(seen))
                m_test.setSecure(text() == QLatin1String("true"));
        } else if (nameIs("testInfo")) {
            parseTestInfo();
        } else if (nameIs("experiments")) {
            while (nextChild()) {
                if (!nameIs("experiment"))
                    skip();
                else if (counted(&m_experiments, maxExperiments,
                             QStringLiteral("it holds more than %1 experiments")))
                    parseExperiment();
            }
        } else if (nameIs("plates")) {
            while (nextChild()) {
                if (!nameIs("plate"))
                    skip();
                else if (counted(
                             &m_plates, maxDocumentPlates, QStringLiteral("it holds more than %1 plates")))
                    parsePlate();
            }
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
    QStringList lines;
    while (nextChild()) {
        if (!nameIs("headerEntry"))
            skip();
        else if (counted(&m_headerEntries, maxHeaderEntries,
                     QStringLiteral("its test information holds more than %1 header entries")))
            lines.append(longText());
    }
    if (ok())
        CTestXmlReader::applyHeaderLines(lines, m_test);
}

// Name, description, creator and creation time, shared by experiments and plates.
bool DocumentParser::parseRecordField(CTestDataManager* manager, int id, QSet<QString>& seen)
{
    if (!nameIs("name") && !nameIs("description") && !nameIs("createdBy") && !nameIs("createdOn"))
        return false;
    if (!once(seen))
        return true;
    if (nameIs("name"))
        manager->rename(id, name(), false);
    else if (nameIs("description"))
        manager->setDescription(id, longText());
    else if (nameIs("createdBy"))
        manager->setCreatedBy(id, name());
    else
        manager->setCreatedOn(id, documentDateTime(text()));
    return true;
}

void DocumentParser::parseExperiment()
{
    CExperiments* experiments = m_test.experiments();
    const int id = experiments->addDefault();
    QSet<QString> seen;
    // Sample groups named for each curve of the experiment so far.
    QList<int> curveSampleGroups;
    while (nextChild()) {
        if (parseRecordField(experiments, id, seen))
            continue;
        if (nameIs("units")) {
            if (!once(seen))
                break;
            const QString units = name();
            if (m_test.analytes()->count() > 0)
                m_test.analytes()->setUnits(m_test.analytes()->idAt(0), units);
        } else if (nameIs("standards")) {
            parseStandards(id, curveSampleGroups);
        } else if (nameIs("sampleGroups")) {
            const QStringList names = parseNameList(maxCurveSampleGroups);
            for (int curve = 0; curve < curveSampleGroups.size(); ++curve) {
                if (!countSampleGroups(curveSampleGroups, curve, names.size()))
                    break;
            }
            if (!ok())
                break;
            for (const QString& name : names)
                experiments->addSampleGroupToAllCurves(id, name, QColor());
        } else {
            skip();
        }
    }
}

void DocumentParser::parseStandards(int experimentId, QList<int>& curveSampleGroups)
{
    CExperiments* experiments = m_test.experiments();
    int fitOption = CCurveFit::FourPL;
    while (nextChild()) {
        if (curveSampleGroups.size() >= maxExperimentCurves) {
            refuse(QStringLiteral("an experiment holds more than %1 curves").arg(maxExperimentCurves));
            return;
        }
        QString groupName;
        QColor color;
        QStringList sampleGroups;
        QSet<QString> seen;
        while (nextChild()) {
            if (nameIs("groupName")) {
                if (once(seen))
                    groupName = name();
            } else if (nameIs("curveFit")) {
                if (!once(seen))
                    return;
                const int value = toInt(text());
                if (!CCurveFit::isFitOption(value)) {
                    fail(QStringLiteral("Fit option out of range: %1").arg(value));
                    return;
                }
                fitOption = value;
            } else if (nameIs("color")) {
                if (once(seen))
                    color = QColor(text().trimmed());
            } else if (nameIs("sampleGroups")) {
                if (once(seen))
                    sampleGroups = parseNameList(maxCurveSampleGroups);
            } else {
                skip();
            }
        }
        curveSampleGroups.append(0);
        if (!ok()
            || !countSampleGroups(curveSampleGroups, int(curveSampleGroups.size()) - 1, sampleGroups.size()))
            return;
        CCurveFitMap fit;
        for (int analyteId : m_test.analytes()->ids())
            fit.insert(analyteId, fitOption);
        experiments->appendCurve(experimentId, groupName, fit, color, false);
        const int curveIndex = experiments->byId(experimentId)->curveCount() - 1;
        for (const QString& name : sampleGroups)
            experiments->addSampleGroup(experimentId, curveIndex, name, QColor());
    }
}

// Names are counted as read, repeats too: each costs the curve a look through its groups.
bool DocumentParser::countSampleGroups(QList<int>& curveSampleGroups, int curve, qsizetype names)
{
    curveSampleGroups[curve] += int(names);
    m_sampleGroupPairs += int(names);
    if (curveSampleGroups.at(curve) > maxCurveSampleGroups)
        return refuse(
            QStringLiteral("a curve is paired with more than %1 sample groups").arg(maxCurveSampleGroups));
    if (m_sampleGroupPairs > maxSampleGroupPairs)
        return refuse(QStringLiteral("its curves are paired with more than %1 sample groups in all")
                          .arg(maxSampleGroupPairs));
    return true;
}

QStringList DocumentParser::parseNameList(int limit)
{
    QStringList names;
    while (nextChild()) {
        if (names.size() >= limit) {
            refuse(QStringLiteral("a list names more than %1 sample groups").arg(limit));
            break;
        }
        names.append(name());
    }
    return names;
}

void DocumentParser::parsePlate()
{
    CPlates* plates = m_test.plates();
    const int id = plates->addDefault();
    QSet<QString> seen;
    PlateCounts counts;
    while (nextChild()) {
        if (parseRecordField(plates, id, seen))
            continue;
        if (nameIs("groups")) {
            parseGroups(id, counts);
            continue;
        }
        if (nameIs("wells")) {
            parseWells(id, counts);
            continue;
        }
        const bool field = nameIs("size") || nameIs("quad1Name") || nameIs("quad2Name") || nameIs("quad3Name")
            || nameIs("quad4Name") || nameIs("type");
        if (!field) {
            skip();
        } else if (!once(seen)) {
            break;
        } else if (nameIs("size")) {
            plates->setPlateSize(
                id, text() == QLatin1String("384") ? CPlateData::Plate384 : CPlateData::Plate96);
        } else if (nameIs("quad1Name")) {
            plates->setQuad1Name(id, name());
        } else if (nameIs("quad2Name")) {
            plates->setQuad2Name(id, name());
        } else if (nameIs("quad3Name")) {
            plates->setQuad3Name(id, name());
        } else if (nameIs("quad4Name")) {
            plates->setQuad4Name(id, name());
        } else {
            plates->setPlateType(id, name());
        }
    }
}

void DocumentParser::parseGroups(int plateId, PlateCounts& counts)
{
    CPlates* plates = m_test.plates();
    while (nextChild()) {
        if (!counted(&counts.groups, maxPlateWells, QStringLiteral("a plate holds more than %1 groups")))
            return;
        // Children by position: name, type, then the container of locations.
        QString name;
        int type = CGroupData::Blank;
        QList<CWellLocation> locations;
        int position = 0;
        while (nextChild()) {
            if (position == 0) {
                name = this->name();
            } else if (position == 1) {
                type = groupTypeOf(text());
            } else if (position == 2) {
                while (nextChild()) {
                    CWellLocation well;
                    if (counted(&counts.locations, maxPlateWells,
                            QStringLiteral("the groups of a plate list more than %1 wells"))
                        && location(plateId, text(), &well))
                        locations.append(well);
                }
            } else {
                skip();
            }
            ++position;
        }
        if (!ok())
            return;
        plates->groupWells(
            plateId, locations, CGroupData::GroupType(type), CReplicateData(1, 0, 0.0, 1, 1.0, false), name);
        for (const CWellLocation& well : std::as_const(locations))
            plates->setReplicateGroup(plateId, well, 0);
    }
}

void DocumentParser::parseWells(int plateId, PlateCounts& counts)
{
    while (nextChild()) {
        if (!nameIs("well"))
            skip();
        else if (counted(&counts.wells, maxPlateWells, QStringLiteral("a plate lists more than %1 wells")))
            parseWell(plateId, counts);
    }
}

void DocumentParser::parseWell(int plateId, PlateCounts& counts)
{
    CPlates* plates = m_test.plates();
    if (!nextChild())
        return;
    CWellLocation well;
    if (!location(plateId, text(), &well))
        return;
    QSet<QString> seen;
    int rawValues = 0;
    while (nextChild()) {
        if (nameIs("rawSignalValues")) {
            parseRawSignalValues(plateId, well, &rawValues);
            continue;
        }
        const bool field = nameIs("sampleID") || nameIs("replicateGroup") || nameIs("concentration")
            || nameIs("dilution") || nameIs("detectedEvents") || nameIs("noise") || nameIs("defectsPerDe")
            || nameIs("scanTimeSeconds") || nameIs("signalToNoise") || nameIs("scanMode")
            || nameIs("runStatus") || nameIs("outlier") || nameIs("outlierReason");
        if (!field) {
            skip();
        } else if (!once(seen)) {
            return;
        } else if (nameIs("sampleID")) {
            plates->setSampleId(plateId, well, name());
        } else if (nameIs("replicateGroup")) {
            const int group = toInt(text());
            if (group > kMaxReplicateGroup) {
                fail(QStringLiteral("Replicate group out of range"));
                return;
            }
            // Each value set on a well reaches every well of its replicate set.
            if (group > 0
                && counted(&counts.replicateWells[group], maxReplicateWells,
                    QStringLiteral("a replicate set holds more than %1 wells")))
                plates->setReplicateGroup(plateId, well, group);
        } else if (nameIs("concentration")) {
            plates->setExpectedConcentration(plateId, well, toDouble(text()), -1);
        } else if (nameIs("dilution")) {
            plates->setDilutionFactor(plateId, well, toDouble(text()), -1);
        } else if (nameIs("detectedEvents")) {
            const double value = toDouble(text());
            plates->setResponse(plateId, well, value, -1);
            plates->setRawSignalValue(plateId, well, QStringLiteral("Response"), value, -1);
        } else if (nameIs("noise")) {
            plates->setRawSignalValue(plateId, well, QStringLiteral("Noise"), toDouble(text()), -1);
        } else if (nameIs("defectsPerDe")) {
            plates->setRawSignalValue(plateId, well, QStringLiteral("Defects"), toDouble(text()), -1);
        } else if (nameIs("scanTimeSeconds")) {
            plates->setRawSignalValue(plateId, well, QStringLiteral("Scan Time (sec)"), toDouble(text()), -1);
        } else if (nameIs("signalToNoise")) {
            plates->setRawSignalValue(plateId, well, QStringLiteral("SNR"), toDouble(text()), -1);
        } else if (nameIs("scanMode")) {
            plates->setRawSignalValue(plateId, well, QStringLiteral("Scan Mode"), double(toInt(text())), -1);
        } else if (nameIs("runStatus")) {
            const int status = toInt(text());
            if (status < 0 || status > 2) {
                fail(QStringLiteral("Run status out of range"));
                return;
            }
            plates->setRunStatus(plateId, well, status);
        } else if (nameIs("outlier")) {
            plates->setOutlier(plateId, well, text() == QLatin1String("true"), -1);
        } else {
            plates->setOutlierReason(plateId, well, longText(), -1);
        }
    }
}

void DocumentParser::parseRawSignalValues(int plateId, const CWellLocation& well, int* count)
{
    QMap<QString, double> values;
    while (nextChild()) {
        if (!counted(
                count, maxRawSignalValues, QStringLiteral("a well holds more than %1 raw signal values")))
            return;
        QString name;
        double value = 0.0;
        int position = 0;
        while (nextChild()) {
            if (position == 0)
                name = this->name();
            else if (position == 1)
                value = toDouble(text());
            else
                skip();
            ++position;
        }
        values.insert(name, value);
    }
    if (!ok())
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_test.plates()->setRawSignalValue(plateId, well, it.key(), it.value(), -1);
}

void DocumentParser::parseAuditTrail()
{
    while (nextChild()) {
        if (!nameIs("auditTrailEntry")) {
            skip();
            continue;
        }
        if (!counted(&m_auditEntries, maxAuditEntries,
                QStringLiteral("its audit trail holds more than %1 entries")))
            return;
        AuditTrailEntry entry;
        QSet<QString> seen;
        while (nextChild()) {
            const bool field = nameIs("time") || nameIs("user") || nameIs("hostname") || nameIs("signature")
                || nameIs("description") || nameIs("entity") || nameIs("before") || nameIs("after");
            if (!field)
                skip();
            else if (!once(seen))
                return;
            else if (nameIs("time"))
                entry.setTime(QDateTime::fromString(text(), Qt::ISODate));
            else if (nameIs("user"))
                entry.setUser(name());
            else if (nameIs("hostname"))
                entry.setComputer(name());
            else if (nameIs("signature"))
                entry.setSigned(text() == QLatin1String("true"));
            else if (nameIs("description"))
                entry.setDescription(longText());
            else if (nameIs("entity"))
                entry.setEntity(name());
            else if (nameIs("before"))
                entry.setBefore(QVariant(longText()));
            else
                entry.setAfter(QVariant(longText()));
        }
        if (ok())
            m_test.addAuditTrailEntry(entry);
    }
}

void colourUncolouredSampleGroups(CTest& test)
{
    CExperiments* experiments = test.experiments();
    CPlates* plates = test.plates();
    for (int id : experiments->ids()) {
        const CExperimentData* experiment = experiments->byId(id);
        for (int curve = 0; curve < experiment->curveCount(); ++curve) {
            const QStringList names = experiment->sampleGroups(curve);
            const QList<QColor> colors = experiment->sampleGroupColors(curve);
            for (int i = 0; i < names.size(); ++i) {
                if (colors.value(i).isValid())
                    continue;
                const int plateId = plates->plateIdOfGroup(names.at(i));
                const int type
                    = plateId < 0 ? int(CGroupData::Blank) : plates->byId(plateId)->group(names.at(i)).type();
                experiments->setSampleGroupColor(id, curve, names.at(i), CGroupData::colorForType(type));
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
    bool result = false;
    if (!m_documentRefusal.isEmpty()) {
        m_errorText = m_refusalText = m_documentRefusal;
    } else if (const std::unique_ptr<QXmlStreamReader> xml = createReader()) {
        DocumentParser parser(*xml, test);
        result = parser.parseDocument();
        m_errorText = parser.error();
        m_refusalText = parser.refusal();
    } else {
        m_errorText = QStringLiteral("No document");
    }
    colourUncolouredSampleGroups(test);
    test.setModified(false);
    return result;
}

void CTestXmlReader::refuse(const QString& reason)
{
    m_documentRefusal = reason;
}

void CTestXmlReader::applyHeaderLines(const QStringList& lines, CTest& test)
{
    QList<MetadataField> fields;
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
            const QDateTime time = documentDateTime(value);
            test.setExecutedOn(time);
            fields.append(MetadataField(QStringLiteral("Executed On"), time.toString(Qt::TextDate)));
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
{
    MarkupScanner markup;
    // Its text in UTF-8 takes at least a byte a character.
    if (document.size() > maxDocumentBytes)
        refuse(documentTooLarge(document.size()));
    else if (!markup.scan(document.utf16(), document.size()))
        refuse(markup.refusal());
    else
        m_document = document;
}

std::unique_ptr<QXmlStreamReader> CTestXmlStringReader::createReader()
{
    return std::make_unique<QXmlStreamReader>(m_document);
}

CTestXmlByteArrayReader::CTestXmlByteArrayReader(const QByteArray& bytes, bool plainXml)
{
    if (plainXml) {
        if (bytes.size() > maxDocumentBytes) {
            refuse(documentTooLarge(bytes.size()));
            return;
        }
        m_document = bytes;
    } else {
        // A stream that says it holds more is refused before any of it expands; one that expands
        // to more than it says stops within a piece past that.
        const qint64 declared = BoundedInflate::declaredSize(bytes);
        if (declared > maxDocumentBytes && startsZlibStream(bytes)) {
            refuse(documentTooLarge(declared));
            return;
        }
        if (!RovurIriLimits::boundedUncompress(bytes, maxDocumentBytes, &m_document)) {
            qCWarning(lcXml) << "Test document does not expand";
            return;
        }
    }
    MarkupScanner markup;
    if (!markup.scan(m_document.constData(), m_document.size())) {
        refuse(markup.refusal());
        m_document.clear();
    }
}

std::unique_ptr<QXmlStreamReader> CTestXmlByteArrayReader::createReader()
{
    return std::make_unique<QXmlStreamReader>(m_document);
}

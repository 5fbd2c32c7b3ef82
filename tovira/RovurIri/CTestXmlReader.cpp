#include "CTestXmlReader.h"

#include "AuditTrailEntry.h"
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
#include <QLocale>
#include <QLoggingCategory>
#include <QMap>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcXml, "tovira.rovuriri.xml")

constexpr int kMaxPlates = 64;
constexpr int kMaxExperiments = 256;
constexpr int kMaxStandards = 256;
constexpr int kMaxNamedGroups = 1024;
constexpr int kMaxAuditEntries = 100000;
constexpr int kMaxRawSignalValues = 256;
constexpr int kMaxHeaderEntries = 10000;
constexpr int kMaxReplicateGroup = 100000;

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

    bool parseTest();
    QString error() const { return m_error; }

private:
    bool fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        m_xml.raiseError(reason);
        return false;
    }
    bool ok() const { return m_error.isEmpty() && !m_xml.hasError(); }
    QString text() { return m_xml.readElementText(QXmlStreamReader::SkipChildElements); }
    bool nameIs(const char* name) const { return m_xml.name() == QLatin1String(name); }

    bool parseRecordField(CTestDataManager* manager, int id);
    void parseTestInfo();
    void parseExperiment();
    void parseStandards(int experimentId);
    QStringList parseNameList(const char* endTag, int limit);
    void parsePlate();
    void parseGroups(int plateId);
    void parseWells(int plateId);
    void parseWell(int plateId);
    void parseRawSignalValues(int plateId, const CWellLocation& location);
    void parseAuditTrail();
    bool location(int plateId, const QString& name, CWellLocation* location);

    QXmlStreamReader& m_xml;
    CTest& m_test;
    QString m_error;
};

bool DocumentParser::location(int plateId, const QString& name, CWellLocation* location)
{
    const CPlateData* plate = m_test.plates()->byId(plateId);
    if (!plate || !plate->checkedLocation(name.trimmed(), location))
        return fail(QStringLiteral("Well name outside the plate: ") + name.left(16));
    return true;
}

bool DocumentParser::parseTest()
{
    int plates = 0;
    int experiments = 0;
    while (ok() && m_xml.readNextStartElement()) {
        if (nameIs("description")) {
            m_test.setDescription(text());
        } else if (nameIs("secure")) {
            m_test.setSecure(text() == QLatin1String("true"));
        } else if (nameIs("testInfo")) {
            parseTestInfo();
        } else if (nameIs("experiments")) {
            while (ok() && m_xml.readNextStartElement()) {
                if (!nameIs("experiment")) {
                    m_xml.skipCurrentElement();
                } else if (++experiments > kMaxExperiments) {
                    fail(QStringLiteral("Too many experiments"));
                } else {
                    parseExperiment();
                }
            }
        } else if (nameIs("plates")) {
            while (ok() && m_xml.readNextStartElement()) {
                if (!nameIs("plate")) {
                    m_xml.skipCurrentElement();
                } else if (++plates > kMaxPlates) {
                    fail(QStringLiteral("Too many plates"));
                } else {
                    parsePlate();
                }
            }
        } else if (nameIs("auditTrail")) {
            parseAuditTrail();
        } else {
            m_xml.skipCurrentElement();
        }
    }
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    return ok();
}

void DocumentParser::parseTestInfo()
{
    QStringList lines;
    while (ok() && m_xml.readNextStartElement()) {
        if (!nameIs("headerEntry")) {
            m_xml.skipCurrentElement();
        } else if (lines.size() >= kMaxHeaderEntries) {
            fail(QStringLiteral("Too many header entries"));
        } else {
            lines.append(text());
        }
    }
    if (ok())
        CTestXmlReader::applyHeaderLines(lines, m_test);
}

// Name, description, creator and creation time, shared by experiments and plates.
bool DocumentParser::parseRecordField(CTestDataManager* manager, int id)
{
    if (nameIs("name"))
        manager->rename(id, text(), false);
    else if (nameIs("description"))
        manager->setDescription(id, text());
    else if (nameIs("createdBy"))
        manager->setCreatedBy(id, text());
    else if (nameIs("createdOn"))
        manager->setCreatedOn(id, documentDateTime(text()));
    else
        return false;
    return true;
}

void DocumentParser::parseExperiment()
{
    CExperiments* experiments = m_test.experiments();
    const int id = experiments->addDefault();
    while (ok() && m_xml.readNextStartElement()) {
        if (parseRecordField(experiments, id))
            continue;
        if (nameIs("units")) {
            const QString units = text();
            if (m_test.analytes()->count() > 0)
                m_test.analytes()->setUnits(m_test.analytes()->idAt(0), units);
        } else if (nameIs("standards")) {
            parseStandards(id);
        } else if (nameIs("sampleGroups")) {
            const QStringList names = parseNameList("sampleGroups", kMaxNamedGroups);
            for (const QString& name : names)
                experiments->addSampleGroupToAllCurves(id, name, QColor());
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void DocumentParser::parseStandards(int experimentId)
{
    CExperiments* experiments = m_test.experiments();
    int fitOption = CCurveFit::FourPL;
    int standards = 0;
    while (ok() && m_xml.readNextStartElement()) {
        if (++standards > kMaxStandards) {
            fail(QStringLiteral("Too many standards"));
            return;
        }
        QString groupName;
        QColor color;
        QStringList sampleGroups;
        while (ok() && m_xml.readNextStartElement()) {
            if (nameIs("groupName")) {
                groupName = text();
            } else if (nameIs("curveFit")) {
                const int value = toInt(text());
                if (!CCurveFit::isFitOption(value)) {
                    fail(QStringLiteral("Fit option out of range: %1").arg(value));
                    return;
                }
                fitOption = value;
            } else if (nameIs("color")) {
                color = QColor(text().trimmed());
            } else if (nameIs("sampleGroups")) {
                sampleGroups = parseNameList("sampleGroups", kMaxNamedGroups);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (!ok())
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

QStringList DocumentParser::parseNameList(const char* /*endTag*/, int limit)
{
    QStringList names;
    while (ok() && m_xml.readNextStartElement()) {
        if (names.size() >= limit) {
            fail(QStringLiteral("Too many names in a list"));
            break;
        }
        names.append(text());
    }
    return names;
}

void DocumentParser::parsePlate()
{
    CPlates* plates = m_test.plates();
    const int id = plates->addDefault();
    while (ok() && m_xml.readNextStartElement()) {
        if (parseRecordField(plates, id))
            continue;
        if (nameIs("size")) {
            plates->setPlateSize(
                id, text() == QLatin1String("384") ? CPlateData::Plate384 : CPlateData::Plate96);
        } else if (nameIs("groups")) {
            parseGroups(id);
        } else if (nameIs("wells")) {
            parseWells(id);
        } else if (nameIs("quad1Name")) {
            plates->setQuad1Name(id, text());
        } else if (nameIs("quad2Name")) {
            plates->setQuad2Name(id, text());
        } else if (nameIs("quad3Name")) {
            plates->setQuad3Name(id, text());
        } else if (nameIs("quad4Name")) {
            plates->setQuad4Name(id, text());
        } else if (nameIs("type")) {
            plates->setPlateType(id, text());
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void DocumentParser::parseGroups(int plateId)
{
    CPlates* plates = m_test.plates();
    while (ok() && m_xml.readNextStartElement()) {
        // Children by position: name, type, then the container of locations.
        QString name;
        int type = CGroupData::Blank;
        QList<CWellLocation> locations;
        int position = 0;
        while (ok() && m_xml.readNextStartElement()) {
            if (position == 0) {
                name = text();
            } else if (position == 1) {
                type = groupTypeOf(text());
            } else if (position == 2) {
                const int limit = plates->byId(plateId)->wellCount();
                while (ok() && m_xml.readNextStartElement()) {
                    CWellLocation well;
                    if (locations.size() >= limit)
                        fail(QStringLiteral("Too many group locations"));
                    else if (location(plateId, text(), &well))
                        locations.append(well);
                }
            } else {
                m_xml.skipCurrentElement();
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

void DocumentParser::parseWells(int plateId)
{
    while (ok() && m_xml.readNextStartElement()) {
        if (nameIs("well"))
            parseWell(plateId);
        else
            m_xml.skipCurrentElement();
    }
}

void DocumentParser::parseWell(int plateId)
{
    CPlates* plates = m_test.plates();
    if (!m_xml.readNextStartElement())
        return;
    CWellLocation well;
    if (!location(plateId, text(), &well))
        return;
    while (ok() && m_xml.readNextStartElement()) {
        if (nameIs("sampleID")) {
            plates->setSampleId(plateId, well, text());
        } else if (nameIs("replicateGroup")) {
            const int group = toInt(text());
            if (group > kMaxReplicateGroup) {
                fail(QStringLiteral("Replicate group out of range"));
                return;
            }
            if (group > 0)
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
        } else if (nameIs("rawSignalValues")) {
            parseRawSignalValues(plateId, well);
        } else if (nameIs("runStatus")) {
            const int status = toInt(text());
            if (status < 0 || status > 2) {
                fail(QStringLiteral("Run status out of range"));
                return;
            }
            plates->setRunStatus(plateId, well, status);
        } else if (nameIs("outlier")) {
            plates->setOutlier(plateId, well, text() == QLatin1String("true"), -1);
        } else if (nameIs("outlierReason")) {
            plates->setOutlierReason(plateId, well, text(), -1);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void DocumentParser::parseRawSignalValues(int plateId, const CWellLocation& well)
{
    QMap<QString, double> values;
    int count = 0;
    while (ok() && m_xml.readNextStartElement()) {
        if (++count > kMaxRawSignalValues) {
            fail(QStringLiteral("Too many raw signal values"));
            return;
        }
        QString name;
        double value = 0.0;
        int position = 0;
        while (ok() && m_xml.readNextStartElement()) {
            if (position == 0)
                name = text();
            else if (position == 1)
                value = toDouble(text());
            else
                m_xml.skipCurrentElement();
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
    int count = 0;
    while (ok() && m_xml.readNextStartElement()) {
        if (!nameIs("auditTrailEntry")) {
            m_xml.skipCurrentElement();
            continue;
        }
        if (++count > kMaxAuditEntries) {
            fail(QStringLiteral("Too many audit trail entries"));
            return;
        }
        AuditTrailEntry entry;
        while (ok() && m_xml.readNextStartElement()) {
            if (nameIs("time"))
                entry.setTime(QDateTime::fromString(text(), Qt::ISODate));
            else if (nameIs("user"))
                entry.setUser(text());
            else if (nameIs("hostname"))
                entry.setComputer(text());
            else if (nameIs("signature"))
                entry.setSigned(text() == QLatin1String("true"));
            else if (nameIs("description"))
                entry.setDescription(text());
            else if (nameIs("entity"))
                entry.setEntity(text());
            else if (nameIs("before"))
                entry.setBefore(QVariant(text()));
            else if (nameIs("after"))
                entry.setAfter(QVariant(text()));
            else
                m_xml.skipCurrentElement();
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
    bool result = false;
    {
        const std::unique_ptr<QXmlStreamReader> xml = createReader();
        if (xml && xml->readNextStartElement() && xml->name() == QLatin1String("test")) {
            DocumentParser parser(*xml, test);
            result = parser.parseTest();
            m_errorText = parser.error();
        } else {
            m_errorText = xml && xml->hasError() ? xml->errorString() : QStringLiteral("No test element");
        }
    }
    colourUncolouredSampleGroups(test);
    test.setModified(false);
    return result;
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

std::unique_ptr<QXmlStreamReader> CTestXmlStringReader::createReader()
{
    return std::make_unique<QXmlStreamReader>(m_document);
}

CTestXmlByteArrayReader::CTestXmlByteArrayReader(const QByteArray& bytes, bool plainXml)
{
    if (plainXml) {
        if (bytes.size() <= RovurIriLimits::maxDocumentBytes)
            m_document = bytes;
    } else if (!RovurIriLimits::boundedUncompress(bytes, RovurIriLimits::maxDocumentBytes, &m_document)) {
        qCWarning(lcXml) << "Test document does not expand";
    }
}

std::unique_ptr<QXmlStreamReader> CTestXmlByteArrayReader::createReader()
{
    return std::make_unique<QXmlStreamReader>(m_document);
}

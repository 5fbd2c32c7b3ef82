/*
 * Turns copied wells into bytes and back, and works out where they land on a plate. copy stores
 * each well with its offset from an anchor cell, and encode adds the analytes of the source test.
 * decode checks the types and values it reads and drops entries that do not fit, and pasteTargets
 * applies the offsets to a new anchor and translates the analyte ids. Points and wells are
 * parallel lists paired by index, so an entry must be added to both or to neither.
 */
#include "WellClipboard.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "CTestDataManager.h"
#include "QPlateMapModel.h"
#include "StreamedValueReader.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QVariant>

#include <cmath>

namespace WellClipboard {

namespace {

    const QString pointsKey = QStringLiteral("points");
    const QString wellsKey = QStringLiteral("wells");
    const QString analytesKey = QStringLiteral("analytes");

    // The deepest nesting encode writes is three containers: the root map, the analyte list and a
    // tag map. None of its maps has more than three entries.
    constexpr int maxDepth = 3;
    constexpr quint32 maxMapEntries = 64;

    // The few types the format uses; the only user type is a well.
    const StreamedValueReader& clipboardValues()
    {
        using V = StreamedValueReader;
        static const V reader({ V::Bool, V::Int, V::Double, V::String, V::Point, V::List, V::Map, V::User },
            maxDepth, maxMapEntries, [](const QByteArray& name, QDataStream& stream, QVariant* value) {
                // The name is accepted with or without a trailing zero byte, because QDataStream
                // includes the terminator when it writes a C string.
                if (name != QByteArrayLiteral("CWellData") && name != QByteArrayLiteral("CWellData\0"))
                    return false;
                CWellData well;
                stream >> well;
                *value = QVariant::fromValue(well);
                return true;
            });
        return reader;
    }

    bool finiteNonNegative(const QMap<int, double>& values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // The finite test is needed besides the sign test, since NaN < 0.0 is false and NaN
            // would otherwise pass.
            if (it.key() < 0 || !std::isfinite(it.value()) || it.value() < 0.0)
                return false;
        }
        return true;
    }

    bool isAcceptable(const CWellData& well)
    {
        const int type = well.group().type();
        // The range test relies on the enum order, with Standard as the lowest accepted type and
        // Blank as the highest.
        return type >= CGroupData::Standard && type <= CGroupData::Blank && well.replicateGroup() >= 0
            && well.replicateGroup() <= maxWells
            && well.group().name().size() <= CTestDataManager::maxNameLength
            && finiteNonNegative(well.expectedConcentrations()) && finiteNonNegative(well.dilutionFactors());
    }

    // Target analyte id for each source analyte id: by bead id where that is
    // unambiguous on both sides, otherwise by name; analytes the target lacks are
    // left out.
    QMap<int, int> analyteMap(const Content& content, const CAnalytes* target)
    {
        QMap<int, int> map;
        const QList<int> targetIds = target->ids();
        // Without an analyte list the source ids are taken to be the target's own and map to
        // themselves.
        if (!content.hasAnalytes) {
            for (int id : targetIds)
                map.insert(id, id);
            return map;
        }
        QMap<int, int> sourceBeadCount;
        for (const AnalyteTag& tag : content.analytes)
            ++sourceBeadCount[tag.beadId];
        for (const AnalyteTag& tag : content.analytes) {
            int byBead = -1;
            int beadMatches = 0;
            int byName = -1;
            for (int id : targetIds) {
                const CAnalyteData* analyte = target->byId(id);
                if (analyte->beadId() == tag.beadId) {
                    // This keeps the last match, but the value is used only when exactly one
                    // target analyte has the bead id.
                    byBead = id;
                    ++beadMatches;
                }
                if (byName < 0 && analyte->name() == tag.name)
                    byName = id;
            }
            // A unique bead id wins even if the names differ: source id 3 with bead 12 maps to
            // target id 7 if that alone has bead 12. Should two analytes on either side share the
            // bead id, the first target with the same name is taken. Tags without a bead id decode
            // as 0, so two of them are matched by name.
            if (beadMatches == 1 && sourceBeadCount.value(tag.beadId) == 1)
                map.insert(tag.id, byBead);
            else if (byName >= 0)
                map.insert(tag.id, byName);
        }
        return map;
    }

    CWellData remapped(const CWellData& source, const QMap<int, int>& analytes)
    {
        // Starts from a new well and copies selected fields, so the run status is not carried
        // over. Values of analytes without a counterpart in the target are dropped.
        CWellData well;
        well.setSampleId(source.sampleId());
        well.setGroup(source.group());
        well.setReplicateGroup(source.replicateGroup());
        const QMap<int, double> expected = source.expectedConcentrations();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (analytes.contains(it.key()))
                well.setExpectedConcentration(it.value(), analytes.value(it.key()));
        }
        const QMap<int, double> dilutions = source.dilutionFactors();
        for (auto it = dilutions.cbegin(); it != dilutions.cend(); ++it) {
            if (analytes.contains(it.key()))
                well.setDilutionFactor(it.value(), analytes.value(it.key()));
        }
        return well;
    }

} // namespace

QString mimeType()
{
    return QStringLiteral("CopyWells");
}

QByteArray encode(const QList<QPoint>& points, const QList<CWellData>& wells, const CAnalytes* analytes)
{
    QVariantList pointList;
    for (const QPoint& point : points)
        pointList.append(point);
    QVariantList wellList;
    for (const CWellData& well : wells)
        wellList.append(QVariant::fromValue(well));
    QVariantMap map { { pointsKey, pointList }, { wellsKey, wellList } };
    // A null pointer leaves the key out altogether, which decode reports as hasAnalytes being
    // false. An empty list is different: it maps no ids, so a paste would carry no concentrations
    // or dilution factors.
    if (analytes) {
        QVariantList tags;
        const QList<int> ids = analytes->ids();
        for (int id : ids) {
            const CAnalyteData* analyte = analytes->byId(id);
            tags.append(
                QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("beadId"), analyte->beadId() },
                    { QStringLiteral("name"), analyte->name() } });
        }
        map.insert(analytesKey, tags);
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Both directions set the same stream version, so the byte layout does not depend on the Qt
    // library's default.
    stream.setVersion(streamVersion);
    stream << QVariant(map);
    return bytes;
}

// Returns false when the bytes cannot be read or the root is not a map, and the content is then
// empty. True does not promise any wells, because unsuitable entries are skipped one by one.
bool decode(const QByteArray& bytes, Content* content)
{
    *content = Content();
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    QVariant root;
    if (!clipboardValues().read(stream, &root) || root.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = root.toMap();
    const QVariantList points = map.value(pointsKey).toList();
    const QVariantList wells = map.value(wellsKey).toList();
    // Surplus entries of the longer list have no partner and are ignored.
    const qsizetype pairs = qMin(points.size(), wells.size());
    for (qsizetype i = 0; i < pairs && content->points.size() < maxWells; ++i) {
        if (points.at(i).typeId() != QMetaType::QPoint || !wells.at(i).canConvert<CWellData>())
            continue;
        const CWellData well = wells.at(i).value<CWellData>();
        if (!isAcceptable(well))
            continue;
        // Both lists grow together, so they stay paired after a skip: if the second of three
        // entries is refused, the first and third remain with their own points.
        content->points.append(points.at(i).toPoint());
        content->wells.append(well);
    }
    if (map.contains(analytesKey)) {
        content->hasAnalytes = true;
        const QVariantList tags = map.value(analytesKey).toList();
        for (const QVariant& entry : tags) {
            const QVariantMap tag = entry.toMap();
            AnalyteTag analyte;
            // A missing id becomes -1 and the tag is dropped below.
            analyte.id = tag.value(QStringLiteral("id"), -1).toInt();
            analyte.beadId = tag.value(QStringLiteral("beadId")).toInt();
            analyte.name = tag.value(QStringLiteral("name")).toString();
            if (analyte.id >= 0)
                content->analytes.append(analyte);
        }
    }
    return true;
}

QMimeData* copy(const QPlateMapModel& model, const QModelIndexList& cells, const QModelIndex& anchor)
{
    QList<QPoint> points;
    QList<CWellData> wells;
    for (const QModelIndex& cell : cells) {
        // x holds columns and y holds rows. With the anchor at row 1, column 2, a cell at row 1,
        // column 4 is stored as (2, 0); cells above or left of the anchor get negative offsets.
        points.append(QPoint(cell.column() - anchor.column(), cell.row() - anchor.row()));
        wells.append(model.data(model.index(cell.row(), cell.column()), Qt::DisplayRole).value<CWellData>());
    }
    auto* data = new QMimeData;
    data->setData(mimeType(), encode(points, wells, model.test()->analytes()));
    return data;
}

QMap<CWellLocation, CWellData> pasteTargets(
    const Content& content, const QPlateMapModel& model, const QModelIndex& anchor)
{
    QMap<CWellLocation, CWellData> targets;
    if (!anchor.isValid())
        return targets;
    const QMap<int, int> analytes = analyteMap(content, model.test()->analytes());
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    const qsizetype pairs = qMin(content.points.size(), content.wells.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        const QPoint& offset = content.points.at(i);
        // The offsets come from decoded data and can be any int, so the sum is made in 64 bits; 5
        // + 2147483647 would overflow an int before the range check.
        const qint64 row = qint64(anchor.row()) + offset.y();
        const qint64 column = qint64(anchor.column()) + offset.x();
        // Wells that would fall off the plate are skipped and the rest still paste. On a plate of
        // 12 columns, anchor column 10 with offset 3 gives 13 and is left out.
        if (row < 0 || row >= rows || column < 0 || column >= columns)
            continue;
        // If two entries share an offset, the later one replaces the earlier, as the map holds one
        // well for each location.
        targets.insert(model.locationAt(int(row), int(column)), remapped(content.wells.at(i), analytes));
    }
    return targets;
}

} // namespace WellClipboard

#pragma once

#include "CCurveFit.h"
#include "CGroupData.h"
#include "CTreeItem.h"
#include "CWellData.h"
#include "CWellLocation.h"
#include "DefectFlagLimits.h"
#include "ExperimentCurve.h"
#include "QAbstractExperimentItemModel.h"
#include "QuantitativeAnalysis.h"
#include "StandardCurveKey.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <memory>

class CPlateData;
class CTest;

// Base of the two results trees of an experiment: one summary row per replicate set of the wells
// of a paired sample group, with the set's wells as its children. It keeps the ids of the fitted
// curves, builds the rows, fills each top-level row with its children from the plate data when the
// row is first read, decorates results with their flags and follows the test: a change that keeps
// the rows announces only the rows whose wells, plate name or curves changed, and fills them again
// when they are next read. Subclasses decide columns, rows and cells.
class AbstractExperimentResultsTreeModel : public QAbstractExperimentItemModel
{
    Q_OBJECT

public:
    // One row of a results tree: which well, curve and analyte (or statistic) it shows.
    class CustomTreeItem : public CTreeItem
    {
    public:
        explicit CustomTreeItem(CTreeItem* parent = nullptr)
            : CTreeItem(parent)
        {
        }
        // A group record made anew stamps its creation time, which costs a time-zone lookup: rows
        // take a copy of the well's group instead.
        CustomTreeItem(CTreeItem* parent, const CGroupData& rowGroup)
            : CTreeItem(parent)
            , group(rowGroup)
        {
        }
        ~CustomTreeItem() override;

        int plateId = -1;
        CWellLocation wellLocation { 0, 0 };
        QString standardName;
        CCurveFitMap fitMap;
        int fitOption = 0;
        CGroupData group;
        int analyteId = -1;
        QColor colour;
        QString statistic;
        // How the row's cells are drawn; the model answers the font role from these.
        bool isGroupRow = false;
        bool struckOut = false;
        QList<int> uprightColumns;
    };

    // What a top-level row and its children were filled from.
    struct RowInputs
    {
        QString plateName;
        QList<CWellData> wells;
        QStringList curveIds;
        // The fit a single-analyte row names (-1 on a multi-analyte row): the curve ids alone miss a
        // change of fit on a curve that cannot be fitted, whose id is empty whatever its fit.
        int fitOption = -1;
        bool operator==(const RowInputs& other) const
        {
            return plateName == other.plateName && curveIds == other.curveIds && fitOption == other.fitOption
                && wells == other.wells;
        }
    };
    // A top-level row: filled on first read, and again after a change of what it was filled from.
    class TopTreeItem : public CustomTreeItem
    {
    public:
        TopTreeItem(CTreeItem* parent, const CGroupData& rowGroup)
            : CustomTreeItem(parent, rowGroup)
        {
        }
        ~TopTreeItem() override;

        // Its row under the root: rows are only appended, and all removed at once.
        int rowNumber = 0;
        bool filled = false;
        // Some value was read, filled or not; inputs holds what it was read from.
        bool seen = false;
        RowInputs inputs;
    };

    // The decoration of one concentration result: icon, tooltip and flag text ("EXT", "ND", "BLOQ").
    struct FlagDecoration
    {
        QVariant icon;
        QVariant toolTip;
        QVariant flag;
    };

    AbstractExperimentResultsTreeModel(
        int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~AbstractExperimentResultsTreeModel() override;

    CTreeItem* rootItem() const override;
    // Every row has the header's columns, filled or not.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A child's parent row without looking for it among the rows of the root.
    QModelIndex parent(const QModelIndex& index) const override;

    virtual void setUnits(QString units);
    QString units() const { return m_units; }

    // A tree no view shows holds back the announcements of its changed rows, so that no proxy sorts
    // them and no view measures them; its values stay current, as rows are filled when read. The
    // rows held back are announced at once when it is released.
    void setChangesHeld(bool held);
    bool changesHeld() const { return m_changesHeld; }

    FlagDecoration resultFlagDecoration(const QList<FittedConcFlag>& fittedFlags,
        const QList<BackCalcFlag>& backCalcFlags, bool showBloq) const;
    // Whether the well is defective for the analyte by the defect flag limits' rule.
    bool isDefective(const CWellData& well, int analyteId) const
    {
        return m_defectLimits.isDefective(well, analyteId);
    }

    int defectBinsLimit() const { return m_defectLimits.binsLimit; }
    double lowerDefectScoreLimit() const { return m_defectLimits.lowerScoreLimit; }
    double upperDefectScoreLimit() const { return m_defectLimits.upperScoreLimit; }

    // The text of a value that could not be computed.
    static const QString missingValue;
    static const QString notDetectedIconPath;
    static const QString aboveCurveIconPath;
    static const QString belowCurveIconPath;
    static const QString warningIconPath;
    static const QString autoFlagIconPath;
    static const QString defectIconPath;

protected slots:
    void updateCachedData() override;
    void showResultsBelowLodChanged();
    void listenToTest() override;
    void unlistenToTest() override;

protected:
    virtual void populateWellRow(const CPlateData* plate, CWellData well, CTreeItem* row) = 0;
    virtual void populateGroupRow(
        const CPlateData* plate, QList<CWellLocation> locations, QList<CWellData> wells, CTreeItem* row)
        = 0;
    // Flags the filled top-level rows and their children by the user's flag rules.
    void updateAutoFlags();
    virtual void flagRows(const QList<CTreeItem*>& topRows) = 0;
    struct CurveSets;
    // The rows of the curves' replicate sets under the root, not filled yet.
    virtual void buildRows(const QList<CurveSets>& curves) = 0;
    // A value the proxies filter and sort by, answered without filling the row: false for any other.
    virtual bool keyData(const CustomTreeItem* row, int column, int role, QVariant* value) const;
    // The cells the results are sorted by: display text alone (and on a well row's location the
    // column's name when namedLocation). False for a role the proxies do not sort by.
    enum class SortKey { Group, Location, WellId, Standard, Fit };
    bool sortKeyData(
        const CustomTreeItem* row, SortKey key, int role, bool namedLocation, QVariant* value) const;
    // A new empty root; the old one, with every row, is freed at once, so call it only while no view
    // holds indexes (before the first rebuild, or inside a reset).
    virtual void createRootItem();
    virtual void alignNumericColumns(CTreeItem* row) = 0;
    // A renamed analyte; the multi-analyte tree titles its columns by analyte names.
    virtual void onAnalyteRenamed(int analyteId);

    // A rebuild inside one reset; with newHeader the root (and its titles) is made again first.
    void rebuild(bool newHeader);
    void cacheStandardCurves();
    // The cached curve id of the key, empty when there is none.
    QString curveId(const QString& standardName, int fitOption, int analyteId) const;
    void setRoot(std::unique_ptr<CTreeItem> root);

    // Marks the cell when the user's flag rules flag its value for the parameter (hasRule: the rules
    // name the parameter at all, asked once per pass by the caller); each changed cell is announced
    // unless a reset is running. Subclasses choose rows, columns and parameter names.
    void applyAutoFlag(
        CTreeItem* row, int column, const QString& parameter, bool hasRule, const QVariant& icon);
    bool isResetting() const { return m_resetting; }

    // One well of a replicate set with the group it is in.
    struct SetWell
    {
        CWellLocation location;
        CGroupData group;
    };
    // The replicate sets of one plate for a curve's paired groups.
    struct PlateSets
    {
        int plateId = -1;
        QList<QList<SetWell>> sets;
    };
    // The walk of buildRows shared by both trees: for a curve's paired groups on one plate, each
    // replicate set (first measured well, then its measured replicates) whose wells were not handled
    // before. A plate with sets is noted as used, so its changes rebuild the tree.
    PlateSets replicateSetsOf(const CPlateData& plate, int plateId, const QStringList& pairedGroups);
    // A curve of the experiment with the replicate sets of its paired groups on every plate that has any.
    struct CurveSets
    {
        ExperimentCurve curve;
        QList<PlateSets> plates;
    };
    // In curve order, then plate order; empty once the experiment is gone.
    QList<CurveSets> curveSets();
    // A new row of the curve for one well, appended to parent (a top-level row under the root);
    // subclasses add the analyte or statistic.
    CustomTreeItem* appendRow(
        CTreeItem* parent, const ExperimentCurve& curve, int plateId, const SetWell& well);
    // Clears a value only where one is stored, so an empty row gains no padding.
    static void clearValue(CTreeItem* row, int column, int role)
    {
        if (row->data(column, role).isValid())
            row->setData(column, QVariant(), role);
    }

    static QString wellNames(const QList<CWellLocation>& locations);
    // False when every well of a set is excluded for the analyte: the set then has no figures, and
    // the statistics' zeros must not be shown as measured ones.
    static bool hasIncludedWell(const QList<CWellData>& wells, int analyteId);
    // A 10 by 10 image filled with the colour, made once per colour.
    QImage colourImage(const QColor& colour);
    // The fonts of the row's cells: the group-row font (pixel size 13) or the well-row font (pixel
    // size 11, italic under a summary row), struck out but in the columns kept upright.
    static void setRowFonts(CTreeItem* row, bool groupRow, bool struckOut, const QList<int>& keptUpright);
    // True when setData would store what the index holds already (check states compared as numbers).
    bool isUnchanged(const QModelIndex& index, const QVariant& value, int role) const;
    // Excludes or includes the row's well (and on a summary row its whole replicate set) for the
    // analyte, or every analyte below 0, as one command; false when the test refuses it.
    bool setRowExcluded(const QModelIndex& index, const QVariant& checkState, int analyteId);
    QModelIndex indexOfItem(CTreeItem* item, int column) const;
    // The top-level row of an index's row, filled first when it is not.
    TopTreeItem* filledTopRow(const QModelIndex& index) const;

    DefectFlagLimits m_defectLimits;
    std::unique_ptr<CTreeItem> m_root;
    QString m_units;
    QMap<StandardCurveKey, QString> m_curveCache;
    mutable QHash<StandardCurveKey, QStringList> m_rowCurveIds;
    QIcon m_notDetectedIcon;
    QIcon m_aboveCurveIcon;
    QIcon m_belowCurveIcon;
    QIcon m_warningIcon;
    QFont m_groupRowFont;
    QFont m_wellRowFont;
    QHash<QRgb, QImage> m_colourImages;

private:
    // Whether a change of the plate can touch what the tree shows.
    bool touchesExperiment(int plateId) const;
    // Whether the curves make the same rows, whatever their fit options.
    static bool sameRows(const QList<CurveSets>& a, const QList<CurveSets>& b);
    // Rows made anew from the curves inside one reset.
    void resetRows(const QList<CurveSets>& curves);
    void fillRow(TopTreeItem* top);
    RowInputs inputsOf(const TopTreeItem* top) const;
    // The ids of the curves a row's values come from, taken once per curve, analyte and fit while
    // the cached curves stay: every row of a curve has the curve's fit map.
    QStringList curveIdsOf(const CustomTreeItem* row) const;
    static int shownFitOf(const CustomTreeItem* row) { return row->analyteId >= 0 ? row->fitOption : -1; }
    // Whether the row would be filled from other inputs than it was.
    bool inputsChanged(const TopTreeItem* top) const;
    // Announces every row of the listed top-level rows (in row order) and their children.
    void announceRows(const QList<int>& topRows);
    void onPlateChanged(int plateId);
    void notePlateUsed(int plateId) { m_platesUsed.insert(plateId); }

    // While rows are made or filled: no signals, and cells have no flags to clear.
    bool m_resetting = false;
    bool m_changesHeld = false;
    // Top-level rows changed while held, announced on release.
    QSet<int> m_heldRows;
    QSet<int> m_platesUsed;
    // The curves and replicate sets the rows were built from.
    QList<CurveSets> m_builtCurves;
    bool m_built = false;
};

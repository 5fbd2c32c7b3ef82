#pragma once

#include "CCurveFit.h"
#include "ExperimentDropRule.h"
#include "QAbstractExperimentItemModel.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <optional>

class CStandardCurveTreeItem;
class QStandardCurveSeries;

// The curves of one experiment with their sample groups (columns Name, Color and Visible), seen for
// one analyte. The chart builds its curve series from it; the curve editor edits colours, visibility
// and drops plate groups onto it. Visibility is kept here only; everything else is a command.
class QStandardCurveTreeModel : public QAbstractExperimentItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, ColorColumn = 1, VisibleColumn = 2 };

    QStandardCurveTreeModel(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~QStandardCurveTreeModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    CTreeItem* rootItem() const override;

    int analyteId() const { return m_analyteId; }
    // Whether the model's analyte is one of the test's; without one the chart draws no curves.
    bool hasAnalyte() const;
    bool isCurveVisible(int curveIndex) const;
    QSharedPointer<QStandardCurveSeries> createSeries(int curveIndex);
    QString units() const;
    QString responseLabel() const;
    QStringList sampleGroupNames(int curveIndex) const;
    QList<QColor> sampleGroupColors(int curveIndex) const;
    // What createSeries builds from: the row's name and colour, and the fit of the model's analyte.
    QString curveName(int curveIndex) const;
    QColor curveColor(int curveIndex) const;
    int fitOption(int curveIndex) const;

signals:
    void curvesChanged();

public slots:
    void setAnalyteId(int analyteId);
    void setCurveAndSampleName(QString curveName, QString sampleGroup);
    void setCurveAndSampleNames(QString curveNames, QStringList sampleGroup);
    void showOnlyCurves();

protected slots:
    void updateCachedData() override;
    void listenToTest() override;
    void unlistenToTest() override;

private slots:
    void onGroupsChanged();
    void onGroupRenamed(int plateId, QString oldName, QString newName);
    void onGroupRemoved(int plateId, QString groupName);
    void onCurveInserted(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    void onSampleGroupAdded(int experimentId, int curveIndex, QString groupName);
    void onSampleGroupRemoved(int experimentId, int curveIndex, QString groupName);
    void onCurveRemoved(int experimentId, int curveIndex);
    void onCurveChanged(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    void onUnitsChanged(int analyteId);
    void onAnalyteRenamed(int analyteId);

private:
    CStandardCurveTreeItem* curveItem(int curveIndex) const;
    // A row of this tree under its parent item (a curve under the root, a sample group under a curve).
    static CStandardCurveTreeItem* rowItem(const CTreeItem* curve, int row);
    QList<const CStandardCurveTreeItem*> visibleGroups(int curveIndex) const;
    CStandardCurveTreeItem* createCurveItem(int curveIndex) const;
    CStandardCurveTreeItem* createSampleGroupItem(
        const QString& name, const QColor& colour, bool visible, CStandardCurveTreeItem* curve) const;
    bool mayEditLayout() const;
    // A drop at row among the children of parent, before the group is looked at; none for the
    // columns right of the names.
    std::optional<ExperimentDropRule::Drop> dropAt(int row, int column, const QModelIndex& parent) const;
    void emitRowChanged(
        const QModelIndex& parent, int row, int firstColumn, int lastColumn, const QList<int>& roles);

    std::unique_ptr<CStandardCurveTreeItem> m_root;
    int m_analyteId = -1;
    QIcon m_curveIcon;
};

#pragma once

#include "GenericTestDataWidget.h"

#include <QSharedPointer>
#include <QString>

#include <memory>

class CTest;
class CurveFitPickerDelegate;
class DecimalNumberDelegate;
class MultiAnalyteCurveDataModel;
class OptimizeOptionsDialog;
class QStandardCurveTreeModel;
class SingleAnalyteCurveDataModel;

namespace Ui {
class QStandardCurveTableWidget;
}

// The "Curve Editor" section of an experiment page: the curve tree above the properties of the
// selected curve (one analyte, or the fit of every analyte), with the copy-fit and optimise actions.
// While the experiment has no curve it shows an area that takes a dropped standard group.
class QStandardCurveTableWidget : public GenericTestDataWidget
{
    Q_OBJECT

public:
    QStandardCurveTableWidget(int experimentId, QSharedPointer<CTest> test,
        QStandardCurveTreeModel* treeModel, QWidget* parent = nullptr);
    ~QStandardCurveTableWidget() override;

    // The page has no filter values, toolbar, menus or title of its own: those are the base's.
    void switchToSingleAnalyteMode() override;
    void switchToMultiAnalyteMode() override;
    void applyFilterValue(const QString& value) override;

    int analyteId() const { return m_analyteId; }
    int selectedCurveIndex() const { return m_selectedCurveIndex; }
    bool isSingleAnalyteMode() const { return m_singleAnalyteMode; }
    SingleAnalyteCurveDataModel* singleAnalyteModel() const { return m_singleModel; }
    MultiAnalyteCurveDataModel* multiAnalyteModel() const { return m_multiModel; }
    OptimizeOptionsDialog* optimizeDialog() const { return m_optimizeDialog; }

public slots:
    void addRow();
    void nameChanged(int index) override;
    void setAnalyteId(int analyteId);
    void setAnalyteName(QString analyteName);

private slots:
    void onCurveSelectionChanged();
    void toggleHelpScreen();
    void on_actionSet_for_All_Analytes_triggered();
    void on_actionSet_for_All_Curves_triggered();
    void updateCurveDataLabel();
    void on_m_singleOptimizeButton_clicked();
    void on_m_singleSetAllAnalytesButton_clicked();
    void on_m_singleSetAllCurvesButton_clicked();
    void onOptimizeDialogAccepted();
    void on_m_multiOptimizeButton_clicked();

private:
    void selectFirstCurve();
    void lookUpAnalyte(const QString& name);
    // The fit chosen for the copy actions; false when the text shown is not a fit.
    bool chosenFit(int* fit) const;
    // The curve's fit map with every entry, and one for every analyte of the test, set to fit.
    QMap<int, int> fitMapForAll(int curveIndex, int fit) const;
    void openOptimizeDialog();

    std::unique_ptr<Ui::QStandardCurveTableWidget> m_ui;
    QStandardCurveTreeModel* m_treeModel;
    SingleAnalyteCurveDataModel* m_singleModel = nullptr;
    MultiAnalyteCurveDataModel* m_multiModel = nullptr;
    QSharedPointer<CTest> m_test;
    int m_analyteId = -1;
    int m_selectedCurveIndex = -1;
    bool m_singleAnalyteMode = false;
    DecimalNumberDelegate* m_numberDelegate = nullptr;
    OptimizeOptionsDialog* m_optimizeDialog = nullptr;
};

#pragma once

#include "CWellLocation.h"
#include "GenericTestDataWidget.h"
#include "NewGroupMode.h"

#include <QSharedPointer>
#include <memory>

class CTest;
class MultiAnalytePlateTableModel;
class PlateFilterProxyModel;
class QMenu;
class QPlateMapModel;
class QSplitterController;
class QToolBox;
class QWellPlateWidget;
class SingleAnalytePlateTableModel;

namespace Ui {
class PlateEditorWidget;
}

// The page on which a plate, or one quadrant of a 384-well plate, is laid out:
// the plate map above the well tables, a tool box on the right, the page's
// actions and the main window's toolbar contract. Map and tables are kept in
// step.
class PlateEditorWidget : public GenericTestDataWidget
{
    Q_OBJECT

public:
    PlateEditorWidget(int plateId, QSharedPointer<CTest> test, QWidget* parent,
        const CWellLocation::LocationType& locationType);
    ~PlateEditorWidget() override;

    static QString editorKey(const QString& plateName, CWellLocation::LocationType locationType);
    QToolBox* toolBoxWidget() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void switchToSingleAnalyteMode() override;
    void switchToMultiAnalyteMode() override;
    QStringList filterValues() override;
    void applyFilterValue(const QString& value) override;
    void populateToolBar(QToolBar* toolBar) override;
    void populateEditMenu(QMenu* menu) override;
    void populateViewMenu(QMenu* menu) override;
    QString title() override;

    // The context menus, built for the caller to run (and for tests to read).
    QMenu* createPlateMapMenu(QWidget* parent) const;
    QMenu* createTableMenu(QWidget* parent) const;

    int locationType() const { return m_locationType; }
    QWellPlateWidget* plateMap() const;

    // The well clipboard of the plate map ("CopyWells").
    void copyWells();
    void pasteWells();

public slots:
    void nameChanged(int id) override;
    void selectWellsWithGroup(QString groupName);
    void setRowSkip(int rowSkip);
    void setColumnSkip(int colSkip);
    void setNewGroupMode(GroupOptions::NewGroupMode mode);
    void updateButtonState();
    void plateSizeChanged();
    void highlightSelectedWellInTable();

private slots:
    void on_actionGroup_As_Standard_triggered();
    void on_actionGroup_As_Control_triggered();
    void on_actionGroup_As_Unknown_triggered();
    void on_actionClear_Wells_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionHide_Replicates_triggered();
    void on_actionShow_Replicates_triggered();
    void on_actionHide_Right_Panel_triggered();
    void on_m_plateMap_customContextMenuRequested(const QPoint& pos);
    void on_m_singleAnalyteTable_customContextMenuRequested(const QPoint& pos);
    void on_m_multiAnalyteTable_customContextMenuRequested(const QPoint& pos);
    void on_actionRenumber_Replicates_triggered();

private:
    void runMenu(QMenu* menu, const QPoint& globalPos);

    PlateFilterProxyModel* m_singleAnalyteFilter = nullptr;
    PlateFilterProxyModel* m_multiAnalyteFilter = nullptr;
    QSplitterController* m_splitterController = nullptr;
    QPlateMapModel* m_plateMapModel = nullptr;
    MultiAnalytePlateTableModel* m_multiAnalyteModel = nullptr;
    SingleAnalytePlateTableModel* m_singleAnalyteModel = nullptr;
    QSharedPointer<CTest> m_test;
    int m_locationType;
    std::unique_ptr<Ui::PlateEditorWidget> m_ui;
    bool m_editable = false;
};

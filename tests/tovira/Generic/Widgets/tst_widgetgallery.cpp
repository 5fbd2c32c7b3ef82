// One window built from the shared widgets, rendered offscreen to an image under the
// build folder so that a reviewer can look at it.

#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "CWellLocation.h"
#include "CheckBoxDelegate.h"
#include "ColumnSetting.h"
#include "CustomDataRole.h"
#include "DecimalNumberDelegate.h"
#include "FilterComboBoxWidget.h"
#include "FormatRule.h"
#include "QCollapsibleWidget.h"
#include "QCollapsibleWidgetButton.h"
#include "QCopyableTableView.h"
#include "QDateTimeDelegate.h"
#include "QPercentValueDelegate.h"
#include "QShowHideColumnWidget.h"
#include "QSidePanelWidget.h"
#include "QSplitterController.h"
#include "QWellLocationRenderingDelegate.h"
#include "SecurityPolicy.h"
#include "ViewClipboard.h"
#include "WellDataItem.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

QIcon flagIcon()
{
    QPixmap pixmap(12, 12);
    // Without this fill the pixels around the circle would be undefined; transparent ones let the
    // cell background show through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 120, 0));
    painter.setPen(Qt::NoPen);
    // A circle 10 pixels wide at offset 1 leaves a margin of one pixel on each side of the
    // 12-pixel icon.
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

FormatRule decimalRule()
{
    FormatRule rule;
    rule.setFormat(FormatRule::Decimal);
    return rule;
}

struct WellRow
{
    CWellLocation location;
    QString sample;
    double response;
    // A fraction, not a percentage: 0.0412 is displayed as 4.120%.
    double cv;
    // Seconds since the Unix epoch, in UTC.
    qint64 measuredAt;
    bool included;
};

// Builds one table row per WellRow. The parent owns the returned model, and the model owns the
// items appended to it.
QStandardItemModel* buildWellTable(QObject* parent)
{
    // The order matters: renderGallery() assigns its delegates by these column positions, and the
    // items below take their column names from the same list.
    const QStringList columns { "Well ID", "Sample", "Response", "CV", "Measured", "Include" };
    auto* model = new QStandardItemModel(0, int(columns.size()), parent);
    model->setHorizontalHeaderLabels(columns);
    const QList<WellRow> rows {
        { CWellLocation(0, 0), "Std 1", 15234.56789, 0.0412, 1718000000, true },
        { CWellLocation(0, 1), "Std 1", 14987.1, 0.0388, 1718000060, true },
        { CWellLocation(1, 0), "Std 2", 5120.25, 0.1875, 1718000120, false },
        { CWellLocation(1, 1), "Unknown 7", 812.5, 0.0625, 1718000180, true },
    };
    for (const WellRow& row : rows) {
        // The location is stored twice, as the display value that the delegate draws and under its
        // own role.
        auto* well = new WellDataItem(QVariant::fromValue(row.location), columns.at(0));
        well->setWellLocation(row.location);
        auto* sample = new WellDataItem(row.sample, columns.at(1));
        // The response is stored as text that is already rounded, so 15234.56789 becomes
        // "15234.57"; rule, precision and units travel in separate roles.
        auto* response = new WellDataItem(QString::number(row.response, 'f', 2), columns.at(2));
        response->setData(QVariant::fromValue(decimalRule()), FormatRuleRole);
        response->setData(2, PrecisionRole);
        response->setData("RFU", UnitsRole);
        response->alignRight();
        // The CV stays a raw number, and the percent delegate does the formatting.
        auto* cv = new WellDataItem(row.cv, columns.at(3));
        cv->alignRight();
        auto* measured = new WellDataItem(QVariant::fromValue(uint(row.measuredAt)), columns.at(4));
        // This cell has no display value; its state lives only in the check role.
        auto* include = new WellDataItem;
        include->setCheckable(true);
        include->setCheckState(row.included ? Qt::Checked : Qt::Unchecked);
        // Of the four rows only "Std 2", with 0.1875, exceeds the limit. Its time and check box
        // cells are not struck out.
        if (row.cv > 0.15) {
            cv->setFlag("CV above 15%", flagIcon());
            for (WellDataItem* item : { well, sample, response, cv })
                item->setStrikeOut();
        }
        model->appendRow({ well, sample, response, cv, measured, include });
    }
    return model;
}

} // namespace

class TestWidgetGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renderGallery();
};

void TestWidgetGallery::initTestCase()
{
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
    // QSettings objects made without arguments find their storage through these two names, so the
    // names must be set before such an object is created.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    // A fixed style keeps the picture independent of the desktop's own style.
    QApplication::setStyle("Fusion");
}

void TestWidgetGallery::renderGallery()
{
    QWidget window;
    window.setWindowTitle("Shared widgets");
    auto* layout = new QVBoxLayout(&window);
    auto* filter = new FilterComboBoxWidget;
    filter->setLabelText("Analyte:");
    filter->setFilterValues({ "IL-6", "TNF-a", "IL-10" });
    layout->addWidget(filter);

    auto* splitter = new QSplitter(Qt::Horizontal);
    // The stretch factor gives the splitter the spare height, while the filter row keeps its own.
    layout->addWidget(splitter, 1);

    auto* sidePanel = new QSidePanelWidget;
    auto* plates = new QListWidget;
    plates->addItems({ "Plate 1", "Plate 2" });
    auto* experiments = new QListWidget;
    experiments->addItems({ "Experiment 1" });
    sidePanel->addSection(plates, "Plates", QIcon(), 1);
    sidePanel->addSection(experiments, "Experiments", QIcon(), 1);
    splitter->addWidget(sidePanel);

    auto* table = new QCopyableTableView;
    // A view does not own its model, so the table is passed as parent to have the model deleted
    // with it.
    QStandardItemModel* model = buildWellTable(table);
    table->setModel(model);
    // The view does not take ownership of delegates either, hence the table as parent. Column 1
    // keeps the default delegate.
    table->setItemDelegateForColumn(0, new QWellLocationRenderingDelegate(table));
    table->setItemDelegateForColumn(2, new DecimalNumberDelegate(true, table));
    table->setItemDelegateForColumn(3, new QPercentValueDelegate(table));
    table->setItemDelegateForColumn(4, new QDateTimeDelegate(table));
    table->setItemDelegateForColumn(5, new CheckBoxDelegate(table));
    table->setSortingEnabled(true);
    // With sorting enabled, moving the indicator sorts the model. The copy check below relies on
    // A1 and A2 being rows 0 and 1.
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    splitter->addWidget(table);

    auto test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(),
        QSharedPointer<CInstrumentConfigurationFile>(), QSharedPointer<CUserConfigurationFile>(), false);
    auto* columns = new QShowHideColumnWidget("Quantitative", test);
    columns->setSingleAnalyteView(table);
    columns->setLayoutButtonsVisible(true);
    columns->switchToSingleAnalyteMode();
    splitter->addWidget(columns);

    // Declared after the window and so destroyed before it, while the splitter still exists.
    QSplitterController panels;
    panels.setHorizontalSplitter(splitter);

    window.resize(1280, 520);
    window.show();
    // The click and the visibility checks below need a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The panel hides a column and the "Experiments" section folds.
    columns->findChild<QListWidget*>("m_listWidget")->item(1)->setCheckState(Qt::Unchecked);
    // List entry 1 stands for table column 1, "Sample", which is therefore absent from the copied
    // text.
    QVERIFY(table->isColumnHidden(1));
    // Index 1 is the section added second, "Experiments".
    auto* folded = sidePanel->findChildren<QCollapsibleWidget*>().at(1);
    QTest::mouseClick(folded->titleBar(), Qt::LeftButton);
    QVERIFY(!folded->isExpanded());
    table->resizeColumnsToContents();
    // The widths follow the order in which the panes were added: side panel, table, column panel.
    // Together they make the window's 1280 pixels.
    splitter->setSizes({ 220, 760, 300 });
    table->selectRow(2);

    // The copy shows what the delegates show: well names, percentages, UTC times.
    QItemSelection rows;
    // The range spans the hidden column too, so the copy itself has to leave it out.
    rows.select(model->index(0, 0), model->index(1, 5));
    table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    const auto utc = [](qint64 seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::TextDate);
    };
    // The C locale fixes the number format whatever the system uses. In the first row 0.0412
    // becomes "4.120%" and the checked box becomes "true"; each row ends with a line break.
    QCOMPARE(copyTableSelection(table, false, false, "\t", QLocale::c()),
        "A1\t15234.57\t4.120%\t" + utc(1718000000) + "\ttrue\nA2\t14987.10\t3.880%\t" + utc(1718000060)
            + "\ttrue\n");
    // The copy check replaced the selection, so the row is selected again for the picture.
    table->selectRow(2);
    QApplication::processEvents();

    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    const QString folder = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath("../screenshots");
    // mkpath() also succeeds when the folder already exists, so repeated runs work.
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).absoluteFilePath("shared_widgets.png");
    QVERIFY(image.save(path));
    qInfo().noquote() << "wrote" << path;

    // Folding the side panel away through the splitter controller.
    panels.toggleLeftPanelCollapsed();
    // Checked after the picture is saved, so that the image still contains the side panel. The
    // second toggle must bring it back.
    QVERIFY(!sidePanel->isVisible());
    panels.toggleLeftPanelCollapsed();
    QVERIFY(sidePanel->isVisible());
}

QTEST_MAIN(TestWidgetGallery)
#include "tst_widgetgallery.moc"

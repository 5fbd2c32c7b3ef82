/*
 * Drives the application settings dialog through its real widgets and checks what it shows and
 * what it leaves in the settings file. A test plants raw values with rawSettings() where it needs
 * them, builds a CInstrumentConfigurationFile and a dialog over it, works the controls and reads
 * the result from the configuration object or from the raw file again. That file is the state the
 * tests share, so init() deletes it before each test and each data row. initTestCase() has to come
 * first, because it sets the names and the folder that decide where the file lies.
 */
#include "CInstrumentConfigurationFile.h"
#include "InstrumentSettingsDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opens the INI file directly, past CInstrumentConfigurationFile, so a test can plant odd values
// and see what was really stored. A QSettings cannot be copied, so returning it by value relies on
// the guaranteed elision of C++17.
QSettings rawSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
}

// Searches the whole dialog by object name. The name must exist, as the pointer is used without a
// check.
bool isChecked(InstrumentSettingsDialog& dialog, const QString& name)
{
    return dialog.findChild<QAbstractButton*>(name)->isChecked();
}

void click(InstrumentSettingsDialog& dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which), Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with three exceptions:
// initTestCase() runs once at the start, init() before each test or data row, and a slot ending in
// _data just before its namesake to supply the rows.
class TestInstrumentSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsOnlyRunTestAndReports();
    void controlsShowStoredValues_data();
    void controlsShowStoredValues();
    void okStoresControls_data();
    void okStoresControls();
    void cancelDiscardsChanges();
    void pathsShowNameAndFolder();
    void missingPathsSurviveOk();

private:
    // Keeps the settings file for the whole run. The folder is deleted together with this object.
    QTemporaryDir m_settingsDir;
};

void TestInstrumentSettingsDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QVERIFY(m_settingsDir.isValid());
    // Moves system-scope INI files into the temporary folder, so the tests need no rights to the
    // machine-wide location. The path applies to QSettings objects made afterwards, so it has to
    // be set before the first one.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settingsDir.path());
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestInstrumentSettingsDialog::init()
{
    // Brings back the state of a first start. If there is no file yet, remove() just returns
    // false, which does no harm here.
    QFile::remove(rawSettings().fileName());
}

void TestInstrumentSettingsDialog::showsOnlyRunTestAndReports()
{
    CInstrumentConfigurationFile config;
    InstrumentSettingsDialog dialog(&config);
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("m_tabWidget"));
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, (QStringList { "Run Test", "Reports" }));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("m_outputTab"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Application Settings"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The pictures go next to the binary folder: /build/bin gives /build/bin/../screenshots.
    // mkpath() also succeeds when the folder is already there, so repeated runs pass.
    const QString folder
        = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the newly chosen tab work off its pending layout and paint events before grab()
        // draws the dialog.
        QApplication::processEvents();
        QVERIFY(dialog.grab().save(
            QDir(folder).absoluteFilePath(QStringLiteral("application_settings_%1.png").arg(i))));
    }
    tabs->setCurrentIndex(0);
    // The removed tabs' controls live on and are read like the others.
    QVERIFY(dialog.findChild<QAbstractButton*>(QStringLiteral("m_logToFileCheckBox")));
    QVERIFY(isChecked(dialog, QStringLiteral("m_logToFileCheckBox")));
}

// A row names a key and the raw value to store, then a control and the state it should have. Rows
// with an empty key store nothing and so pin down the defaults.
void TestInstrumentSettingsDialog::controlsShowStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("checked");
    const QVariant none;
    QTest::newRow("fresh instrument") << "" << none << "m_instrumentPresentCheckBox" << false;
    QTest::newRow("fresh run order") << "" << none << "m_runOrderWellIdButton" << true;
    QTest::newRow("fresh quadrant files") << "" << none << "m_quadrantFileBox" << false;
    QTest::newRow("fresh format") << "" << none << "m_outputTxtButton" << true;
    QTest::newRow("fresh hide flags") << "" << none << "m_hideFlagsCheckbox" << false;
    QTest::newRow("instrument") << "InstrumentExists" << QVariant("true") << "m_instrumentPresentCheckBox"
                                << true;
    QTest::newRow("instrument TRUE") << "InstrumentExists" << QVariant("TRUE")
                                     << "m_instrumentPresentCheckBox" << false;
    QTest::newRow("log off") << "LogMessagesToFile" << QVariant("false") << "m_logToFileCheckBox" << false;
    QTest::newRow("raster") << "RunOrderType" << QVariant(0) << "m_runOrderRasterButton" << true;
    // The number 7 is expected to select raster, as 0 does, although a fresh file selects well
    // IDs. A stored number outside the known ones is thus not treated like a missing entry.
    QTest::newRow("run order 7") << "RunOrderType" << QVariant(7) << "m_runOrderRasterButton" << true;
    QTest::newRow("csv") << "QuadrantFileType" << QVariant("csv") << "m_outputCsvButton" << true;
    QTest::newRow("CSV") << "QuadrantFileType" << QVariant("CSV") << "m_outputTxtButton" << true;
    QTest::newRow("quadrant files") << "WriteQuadrantFiles" << QVariant(true) << "m_quadrantFileBox" << true;
    QTest::newRow("hide flags") << "PdfHideFlags" << QVariant(true) << "m_hideFlagsCheckbox" << true;
    QTest::newRow("96 wells") << "Allow96WellPlate" << QVariant(true) << "m_resizePlateCheckbox" << true;
}

void TestInstrumentSettingsDialog::controlsShowStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, control);
    QFETCH(bool, checked);
    if (!key.isEmpty()) {
        QSettings raw = rawSettings();
        raw.setValue(key, stored);
    }
    CInstrumentConfigurationFile config;
    InstrumentSettingsDialog dialog(&config);
    QCOMPARE(isChecked(dialog, control), checked);
}

void TestInstrumentSettingsDialog::okStoresControls_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("written");
    QTest::newRow("instrument on") << "" << QVariant() << "m_instrumentPresentCheckBox"
                                   << "true";
    // Starts from "true" because a click toggles: the box comes up checked and the click turns it
    // off. The row above starts unchecked and ends at "true".
    QTest::newRow("instrument off") << "InstrumentExists" << QVariant("true") << "m_instrumentPresentCheckBox"
                                    << "false";
    QTest::newRow("log off") << "" << QVariant() << "m_logToFileCheckBox"
                             << "false";
    QTest::newRow("raster") << "" << QVariant() << "m_runOrderRasterButton"
                            << "0";
    // Well IDs are the default, so raster is stored first. Otherwise the click would leave the
    // selection as it was.
    QTest::newRow("well IDs") << "RunOrderType" << QVariant(0) << "m_runOrderWellIdButton"
                              << "1";
    QTest::newRow("csv") << "" << QVariant() << "m_outputCsvButton"
                         << "csv";
    QTest::newRow("quadrant files") << "" << QVariant() << "m_quadrantFileBox"
                                    << "true";
    QTest::newRow("hide flags") << "" << QVariant() << "m_hideFlagsCheckbox"
                                << "true";
    // Unchanged controls that read an unusual value store the value they show.
    QTest::newRow("CSV stored as txt") << "QuadrantFileType" << QVariant("CSV") << ""
                                       << "txt";
    QTest::newRow("run order 7 stored as 0") << "RunOrderType" << QVariant(7) << ""
                                             << "0";
}

void TestInstrumentSettingsDialog::okStoresControls()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, control);
    QFETCH(QString, written);
    if (!key.isEmpty()) {
        QSettings raw = rawSettings();
        raw.setValue(key, stored);
    }
    CInstrumentConfigurationFile config;
    InstrumentSettingsDialog dialog(&config);
    dialog.show();
    QString writtenKey = key;
    if (!control.isEmpty()) {
        // The click lands 8 pixels from the left edge at half height, so at (8, 10) for a button
        // 20 pixels high. The middle of a button that its layout has stretched may lie outside the
        // part that reacts.
        auto* button = dialog.findChild<QAbstractButton*>(control);
        // A click toggles a check box and selects a radio button.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        // Rows that start from a fresh file carry no key, so the key to read back is found from
        // the control. Both run order buttons share RunOrderType, where raster is expected as 0
        // and well IDs as 1.
        const QMap<QString, QString> keys { { "m_instrumentPresentCheckBox", "InstrumentExists" },
            { "m_logToFileCheckBox", "LogMessagesToFile" }, { "m_runOrderRasterButton", "RunOrderType" },
            { "m_runOrderWellIdButton", "RunOrderType" }, { "m_outputCsvButton", "QuadrantFileType" },
            { "m_quadrantFileBox", "WriteQuadrantFiles" }, { "m_hideFlagsCheckbox", "PdfHideFlags" } };
        writtenKey = keys.value(control);
    }
    click(dialog, QDialogButtonBox::Ok);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rawSettings().value(writtenKey).toString(), written);
}

void TestInstrumentSettingsDialog::cancelDiscardsChanges()
{
    CInstrumentConfigurationFile config;
    InstrumentSettingsDialog dialog(&config);
    dialog.show();
    dialog.findChild<QAbstractButton*>(QStringLiteral("m_instrumentPresentCheckBox"))->setChecked(true);
    dialog.findChild<QAbstractButton*>(QStringLiteral("m_outputCsvButton"))->setChecked(true);
    dialog.findChild<QAbstractButton*>(QStringLiteral("m_runOrderRasterButton"))->setChecked(true);
    click(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(config.instrumentExists(), QStringLiteral("false"));
    QCOMPARE(config.quadrantFileType(), QStringLiteral("txt"));
    // Cancel must put the widgets back too, because the same dialog object is shown again below.
    QVERIFY(!isChecked(dialog, QStringLiteral("m_instrumentPresentCheckBox")));
    QVERIFY(isChecked(dialog, QStringLiteral("m_outputTxtButton")));
    QVERIFY(isChecked(dialog, QStringLiteral("m_runOrderWellIdButton")));

    // Escape discards too.
    dialog.show();
    dialog.findChild<QAbstractButton*>(QStringLiteral("m_hideFlagsCheckbox"))->setChecked(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!isChecked(dialog, QStringLiteral("m_hideFlagsCheckbox")));
    QVERIFY(!rawSettings().value(QStringLiteral("PdfHideFlags")).toBool());
}

// A file and a folder are displayed differently. For /x/alg_config.json the field shows
// alg_config.json and the tooltip its folder /x, while for the folder /x/scans the field shows
// scans and the tooltip the full path /x/scans.
void TestInstrumentSettingsDialog::pathsShowNameAndFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("scans")));
    const QString algorithm = root.absoluteFilePath(QStringLiteral("alg_config.json"));
    QFile file(algorithm);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        QSettings raw = rawSettings();
        raw.setValue(QStringLiteral("AlgorithmConfigFileLocation"), algorithm);
        raw.setValue(QStringLiteral("FocusAndWellScanConfigFileLocation"),
            root.absoluteFilePath(QStringLiteral("scans")));
    }
    CInstrumentConfigurationFile config;
    InstrumentSettingsDialog dialog(&config);
    auto* algorithmField
        = dialog.findChild<QLineEdit*>(QStringLiteral("m_algorithmConfigurationFileLocationLineEdit"));
    QCOMPARE(algorithmField->text(), QStringLiteral("alg_config.json"));
    QCOMPARE(algorithmField->toolTip(), root.absolutePath());
    auto* folderField
        = dialog.findChild<QLineEdit*>(QStringLiteral("m_lastUsedConfigurationFileDirectoryLineEdit"));
    QCOMPARE(folderField->text(), QStringLiteral("scans"));
    QCOMPARE(folderField->toolTip(), root.absoluteFilePath(QStringLiteral("scans")));

    dialog.show();
    click(dialog, QDialogButtonBox::Ok);
    // The field holds a shortened name, so OK must keep the full path. Writing the field's text
    // back would turn /x/alg_config.json into alg_config.json.
    QCOMPARE(config.algorithmConfigFileLocation(), algorithm);
    QCOMPARE(rawSettings().value(QStringLiteral("FocusAndWellScanConfigFileLocation")).toString(),
        root.absoluteFilePath(QStringLiteral("scans")));
    // The server location is kept by the running program and never written to the file.
    QVERIFY(!rawSettings().contains(QStringLiteral("ServerLocation")));
}

void TestInstrumentSettingsDialog::missingPathsSurviveOk()
{
    const QString unmounted = QStringLiteral("/no/such/drive/scans");
    const QString missingServer = QStringLiteral("/no/such/drive/VantroServer.exe");
    {
        QSettings raw = rawSettings();
        raw.setValue(QStringLiteral("FocusAndWellScanConfigFileLocation"), unmounted);
        raw.setValue(QStringLiteral("ServerLocation"), missingServer);
    }
    CInstrumentConfigurationFile config;
    InstrumentSettingsDialog dialog(&config);
    auto* folderField
        = dialog.findChild<QLineEdit*>(QStringLiteral("m_lastUsedConfigurationFileDirectoryLineEdit"));
    // A folder that cannot be found leaves the field empty, and OK must not take that empty text
    // for a new value. The old path has to stay in the configuration object and in the file.
    QVERIFY(folderField->text().isEmpty());
    dialog.show();
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(config.focusAndWellScanConfigFileLocation(), unmounted);
    QCOMPARE(rawSettings().value(QStringLiteral("FocusAndWellScanConfigFileLocation")).toString(), unmounted);
    QCOMPARE(config.serverLocation(), missingServer);
}

// Supplies main() with the QApplication that widgets need. The .moc include is required because a
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestInstrumentSettingsDialog)
#include "tst_instrumentsettingsdialog.moc"

#pragma once

#include <QDialog>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

class CTest;
class CUserConfigurationFile;
class QStandardItemModel;

namespace Ui {
class ImportStandardCurveDialog;
}

// Imports standard groups of another saved test into the open test as external standards. The
// user picks a test file; when it shares an analyte (by bead region) with the open test its plates
// and standard groups are offered as check boxes, and OK copies the checked groups. Copying is a
// layout edit: OK imports nothing without permission 104.
class ImportStandardCurveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ImportStandardCurveDialog(QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~ImportStandardCurveDialog() override;

    // The names of the groups made by the last accepted import, in creation order.
    QStringList importedGroupNames() const { return m_importedGroupNames; }

    // The file filter of the program's test files for the open dialog.
    static QString resultFileFilter();

private slots:
    void on_m_openRawDataFileBtn_clicked();
    void on_buttonBox_accepted();

private:
    void showMessage(const QString& text);
    static QStandardItemModel* groupTree(const CTest& source, QObject* parent);

    QSharedPointer<CUserConfigurationFile> m_userConfiguration;
    QSharedPointer<CTest> m_test;
    QSharedPointer<CTest> m_sourceTest;
    std::unique_ptr<Ui::ImportStandardCurveDialog> m_ui;
    QStringList m_importedGroupNames;
};

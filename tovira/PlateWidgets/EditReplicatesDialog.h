/*
 * Declares a dialog that is loaded with prepare(), keeps its answer in step with the controls
 * through the slots, and hands it out through the getters. The name is read from the combo box on
 * request, while the group type and wells are returned as prepare() received them.
 */
#pragma once

#include "CReplicateData.h"
#include "CWellLocation.h"

#include <QDialog>
#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <memory>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QStringListModel;

namespace Ui {
class EditReplicatesDialog;
}

// "Group Details": the name, replicate pattern, dilution and per-analyte top
// concentrations of a new group (or of wells appended to an existing one).
// Changes no data; the caller reads the answer after the dialog was accepted.
class EditReplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditReplicatesDialog(QWidget* parent = nullptr);
    ~EditReplicatesDialog() override;

    void setConcentrationsModel(const QSharedPointer<QAbstractItemModel>& model);
    void setConcentrationsDelegate(QAbstractItemDelegate* delegate);
    void prepare(const QString& defaultName, const QStringList& existingNames, int groupType,
        const QList<CWellLocation>& wells, int maxReplicates);

    QString groupName() const;
    int groupType() const { return m_groupType; }
    QList<CWellLocation> wells() const { return m_wells; }
    // Reads the spin boxes and the table again, so call it for the final answer instead of keeping
    // an earlier copy.
    CReplicateData replicateData();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void on_m_ReplicateCountSpinBox_editingFinished();
    void on_m_HorizontalRadioButton_clicked();
    void on_m_VerticalRadioButton_clicked();
    void on_m_AscendingRadioButton_clicked();
    void on_m_DescendingRadioButton_clicked();
    void on_m_DilutionFactorSpinBox_editingFinished();
    void on_m_groupComboBox_editTextChanged(const QString& arg1);
    void on_m_InsertBlankCheckbox_toggled(bool checked);
    void setStandardControlDilutionOptionsVisible(bool visible);

private:
    static CReplicateData initialReplicateData();
    void guessReplicatePattern();
    void showAppendMessage(const QString& name);
    void autofillBelow(QAbstractItemModel* model, int row);

    std::unique_ptr<Ui::EditReplicatesDialog> m_ui;
    // Shared with the Autofill buttons; null until a model has been set.
    QSharedPointer<QAbstractItemModel> m_concentrationsModel;
    int m_groupType = 0;
    // Owned by the dialog as its QObject parent.
    QStringListModel* m_groupNamesModel;
    // Upper limit of the replicate count box, which treats values below 1 as 1.
    int m_maxReplicates = 1;
    QList<CWellLocation> m_wells;
    CReplicateData m_replicateData;
    // The factors last used, one for each group type. They outlive prepare(), which resets
    // m_replicateData but shows the matching factor again.
    double m_standardDilutionFactor = 1.0;
    double m_unknownDilutionFactor = 1.0;
    double m_controlDilutionFactor = 1.0;
};

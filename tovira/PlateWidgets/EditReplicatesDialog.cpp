/*
 * Asks for the name, replicate layout, dilution and top concentrations of a group made from chosen
 * wells. prepare() loads the dialog for one set of wells and guesses the layout from their order;
 * the slots, which setupUi() connects by their names, then copy each control's change into
 * m_replicateData. replicateData() reads the spin boxes and the concentration table last and
 * returns the whole. The concentration model is set separately from prepare() and shared with the
 * buttons placed in its rows. The dialog can be prepared again: it then starts from fresh
 * replicate data but keeps the last dilution factor of each group type.
 */
#include "EditReplicatesDialog.h"
#include "ui_EditReplicatesDialog.h"

#include "CGroupData.h"
#include "CustomDataRole.h"
#include "MultiAnalyteDilutionModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

#include <cmath>

namespace {
constexpr int maxGroupNameLength = 100;
}

EditReplicatesDialog::EditReplicatesDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::EditReplicatesDialog>())
    , m_groupNamesModel(new QStringListModel(this))
    , m_replicateData(initialReplicateData())
{
    m_ui->setupUi(this);
    m_ui->m_groupComboBox->setModel(m_groupNamesModel);
    m_ui->m_appendMsgWidget->hide();
}

// Defined here, where the Ui class is complete, because the unique_ptr in the header has to delete
// it.
EditReplicatesDialog::~EditReplicatesDialog() = default;

CReplicateData EditReplicatesDialog::initialReplicateData()
{
    return CReplicateData(1, 0, 0.0, 1, 1.0, false);
}

// Swaps the table's model and gives each row an Autofill button. A null model leaves the table
// empty. The rows are numbered once, here, so a button keeps the row number it was made with.
void EditReplicatesDialog::setConcentrationsModel(const QSharedPointer<QAbstractItemModel>& model)
{
    QTableView* view = m_ui->m_ConcentrationsTableView;
    // The buttons of the previous table hold references to its model; they go
    // with it.
    if (QAbstractItemModel* old = view->model()) {
        // This has to come before setModel(): the buttons are looked up by indexes of the old
        // model, which the view no longer accepts afterwards.
        for (int row = 0; row < old->rowCount(); ++row)
            delete view->indexWidget(old->index(row, MultiAnalyteDilutionModel::ActionColumn));
    }
    view->setModel(model.data());
    // The view does not own its model, so this pointer keeps it alive. It is replaced after the
    // view has switched, so that the old model is not released while still shown.
    m_concentrationsModel = model;
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* button = new QPushButton(tr("Autofill"));
        QSharedPointer<QAbstractItemModel> captured = model;
        // The lambda holds its own shared pointer, so the model lives at least as long as the
        // button. Deleting the button ends the connection and releases that pointer.
        connect(button, &QPushButton::clicked, model.data(),
            [this, captured, row] { autofillBelow(captured.data(), row); });
        view->setIndexWidget(model->index(row, MultiAnalyteDilutionModel::ActionColumn), button);
    }
    // Widths are fitted before the resize modes are set: the action column then stays at the width
    // its contents needed, and the concentration column takes up the remaining space.
    view->resizeColumnsToContents();
    view->horizontalHeader()->setSectionResizeMode(
        MultiAnalyteDilutionModel::ConcentrationColumn, QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(
        MultiAnalyteDilutionModel::ActionColumn, QHeaderView::Fixed);
}

// The view does not take ownership of the delegate, so the caller must keep it alive while the
// dialog uses it.
void EditReplicatesDialog::setConcentrationsDelegate(QAbstractItemDelegate* delegate)
{
    m_ui->m_ConcentrationsTableView->setItemDelegate(delegate);
}

// Loads the dialog for a new question. The replicate data is reset first, since the steps below
// write their results into it; m_wells and m_maxReplicates must be set before
// guessReplicatePattern(), which reads them.
void EditReplicatesDialog::prepare(const QString& defaultName, const QStringList& existingNames,
    int groupType, const QList<CWellLocation>& wells, int maxReplicates)
{
    m_replicateData = initialReplicateData();
    m_groupType = groupType;
    m_wells = wells;
    m_maxReplicates = maxReplicates;

    m_groupNamesModel->setStringList(existingNames);
    // The combo box must be editable, otherwise it has no line edit here. The limit is set before
    // the text so that it also applies to the default name.
    m_ui->m_groupComboBox->lineEdit()->setMaxLength(maxGroupNameLength);
    m_ui->m_groupComboBox->setEditText(defaultName);
    // Called directly because the text signal is not sent when the new text equals the old one,
    // while the list of existing names may have changed.
    showAppendMessage(defaultName);

    switch (groupType) {
    case CGroupData::Standard:
        m_ui->m_groupNameLabel->setText(tr("Standard Group Name: "));
        break;
    case CGroupData::Control:
        m_ui->m_groupNameLabel->setText(tr("Control Group Name: "));
        break;
    default:
        m_ui->m_groupNameLabel->setText(tr("Unknown Group Name: "));
        break;
    }

    guessReplicatePattern();

    // Groups of unknown type have no order, blank or top concentrations to choose, so those
    // controls are hidden and the reset values stay in place. The dilution factor is offered for
    // each type, starting from the one last used for it.
    if (groupType == CGroupData::Unknown) {
        setStandardControlDilutionOptionsVisible(false);
        m_ui->m_DilutionFactorSpinBox->setValue(m_unknownDilutionFactor);
    } else {
        setStandardControlDilutionOptionsVisible(true);
        m_ui->m_InsertBlankCheckbox->setChecked(groupType == CGroupData::Standard);
        m_ui->m_DilutionFactorSpinBox->setValue(
            groupType == CGroupData::Standard ? m_standardDilutionFactor : m_controlDilutionFactor);
        // Copied by hand because toggled() is sent on a change and the box may already have had
        // this state. The order is likewise taken from the radio button as it was left, since the
        // fresh data knows nothing of it.
        m_replicateData.setInsertBlank(m_ui->m_InsertBlankCheckbox->isChecked());
        m_replicateData.setOrder(m_ui->m_AscendingRadioButton->isChecked() ? 0 : 1);
    }
    m_replicateData.setDilutionFactor(m_ui->m_DilutionFactorSpinBox->value());
}

// Derives direction and count from the order of the wells. If the second well shares the first
// one's row, the direction is horizontal (1), otherwise vertical (0). The count is the number of
// wells in the first well's row or column. For A1, A2, A3, B1, B2, B3 that gives horizontal with 3
// replicates; for A1, B1, A2, B2 vertical with 2. No wells give a count of 1.
void EditReplicatesDialog::guessReplicatePattern()
{
    if (m_wells.size() > 1) {
        const bool horizontal = m_wells.at(1).row() == m_wells.at(0).row();
        m_replicateData.setDirection(horizontal ? 1 : 0);
        if (horizontal)
            m_ui->m_HorizontalRadioButton->setChecked(true);
        else
            m_ui->m_VerticalRadioButton->setChecked(true);
    }
    int count = 0;
    if (!m_wells.isEmpty()) {
        const CWellLocation& first = m_wells.first();
        count = 1;
        for (int i = 1; i < m_wells.size(); ++i) {
            const CWellLocation& well = m_wells.at(i);
            if (m_replicateData.direction() == 1 ? well.row() == first.row()
                                                 : well.column() == first.column())
                ++count;
        }
    }
    m_replicateData.setReplicateCount(qMax(1, count));
    // The maximum goes first because setValue() clamps to the current range. With 6 wells counted
    // and a maximum of 4 the box shows 4, and replicateData() later takes that 4.
    m_ui->m_ReplicateCountSpinBox->setMaximum(qMax(1, m_maxReplicates));
    m_ui->m_ReplicateCountSpinBox->setValue(m_replicateData.replicateCount());
}

QString EditReplicatesDialog::groupName() const
{
    return m_ui->m_groupComboBox->currentText().trimmed();
}

// Not const: it brings m_replicateData up to date before returning it, and through the dilution
// handler also remembers the factor for the next group of this type.
CReplicateData EditReplicatesDialog::replicateData()
{
    // The boxes' values as shown, also when the dialog was accepted without the boxes losing the
    // focus (their editing-finished handlers would have taken the same values).
    on_m_ReplicateCountSpinBox_editingFinished();
    on_m_DilutionFactorSpinBox_editingFinished();
    if (m_concentrationsModel) {
        QAbstractItemModel* model = m_concentrationsModel.data();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The analyte id is stored on the name cell of the row, while the value comes from the
            // concentration cell beside it.
            const int analyte
                = model->index(row, MultiAnalyteDilutionModel::AnalyteColumn).data(AnalyteIdRole).toInt();
            // The stored value, not its rounded display text.
            bool ok = false;
            double value = model->index(row, MultiAnalyteDilutionModel::ConcentrationColumn)
                               .data(Qt::EditRole)
                               .toDouble(&ok);
            // Text that is no number, NaN, infinity and negative values all become 0, so the
            // result holds finite, non-negative concentrations.
            if (!ok || !std::isfinite(value) || value < 0.0)
                value = 0.0;
            m_replicateData.setTopConcentration(value, analyte);
        }
    }
    return m_replicateData;
}

// Return would otherwise press the dialog's default button. The focus may be on the table itself
// or on a child of it, such as a cell editor or an Autofill button, so both are checked.
void EditReplicatesDialog::keyPressEvent(QKeyEvent* event)
{
    // Also while a cell of the table is being edited: Return commits the value, it does not accept.
    QTableView* table = m_ui->m_ConcentrationsTableView;
    const QWidget* focus = focusWidget();
    const bool inTable = table->hasFocus() || focus == table || (focus && table->isAncestorOf(focus));
    if (inTable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditReplicatesDialog::on_m_ReplicateCountSpinBox_editingFinished()
{
    m_replicateData.setReplicateCount(m_ui->m_ReplicateCountSpinBox->value());
}

void EditReplicatesDialog::on_m_HorizontalRadioButton_clicked()
{
    m_replicateData.setDirection(1);
}

void EditReplicatesDialog::on_m_VerticalRadioButton_clicked()
{
    m_replicateData.setDirection(0);
}

void EditReplicatesDialog::on_m_AscendingRadioButton_clicked()
{
    m_replicateData.setOrder(0);
}

void EditReplicatesDialog::on_m_DescendingRadioButton_clicked()
{
    m_replicateData.setOrder(1);
}

// Stores the factor for the current group and also under its type, so the next prepare() for that
// type starts from it. A factor of 10 entered for a standard leaves the control and unknown
// factors as they were.
void EditReplicatesDialog::on_m_DilutionFactorSpinBox_editingFinished()
{
    const double factor = m_ui->m_DilutionFactorSpinBox->value();
    m_replicateData.setDilutionFactor(factor);
    switch (m_groupType) {
    case CGroupData::Standard:
        m_standardDilutionFactor = factor;
        break;
    case CGroupData::Control:
        m_controlDilutionFactor = factor;
        break;
    case CGroupData::Unknown:
        m_unknownDilutionFactor = factor;
        break;
    default:
        break;
    }
}

void EditReplicatesDialog::on_m_groupComboBox_editTextChanged(const QString& arg1)
{
    showAppendMessage(arg1);
}

// The match is exact and case-sensitive: with "Controls" in the list, typing "controls" counts as
// a new name and hides the message.
void EditReplicatesDialog::showAppendMessage(const QString& name)
{
    const bool found = m_ui->m_groupComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    if (found)
        m_ui->m_appendLabel->setText(
            tr("Appending to existing group ") + QLatin1Char('"') + name + QLatin1Char('"'));
    m_ui->m_appendMsgWidget->setVisible(found);
}

void EditReplicatesDialog::on_m_InsertBlankCheckbox_toggled(bool checked)
{
    m_replicateData.setInsertBlank(checked);
}

void EditReplicatesDialog::setStandardControlDilutionOptionsVisible(bool visible)
{
    m_ui->m_AscendingRadioButton->setVisible(visible);
    m_ui->m_DescendingRadioButton->setVisible(visible);
    m_ui->m_DilutionTypeLabel->setVisible(visible);
    m_ui->m_BlankWellLabel->setVisible(visible);
    m_ui->m_InsertBlankCheckbox->setVisible(visible);
    m_ui->m_ConcentrationsGroupBox->setVisible(visible);
}

// Copies one row's concentration to the rows below it. In a table of 4 rows, the button of row 1
// fills rows 2 and 3 and leaves row 0 alone; the last row's button changes nothing.
void EditReplicatesDialog::autofillBelow(QAbstractItemModel* model, int row)
{
    if (!model || !m_concentrationsModel)
        return;
    // The stored value, so the copies are not rounded to the display's decimals.
    const QVariant value
        = model->index(row, MultiAnalyteDilutionModel::ConcentrationColumn).data(Qt::EditRole);
    QAbstractItemModel* current = m_concentrationsModel.data();
    for (int r = row + 1; r < current->rowCount(); ++r)
        current->setData(
            current->index(r, MultiAnalyteDilutionModel::ConcentrationColumn), value, Qt::EditRole);
}

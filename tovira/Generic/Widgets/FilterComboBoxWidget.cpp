/*
 * Wraps a labelled combo box whose text serves as the filter, and passes changes of that text on
 * as filterValueChanged. setFilterValues is the central step: it refills the combo, the validator
 * and the completer from one list with the signal cut off, and a rename goes through it too.
 */
#include "FilterComboBoxWidget.h"
#include "ui_FilterComboBoxWidget.h"

#include "StringListValidator.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

FilterComboBoxWidget::FilterComboBoxWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FilterComboBoxWidget>())
{
    ui->setupUi(this);
    setFocusProxy(ui->m_comboBox);
    m_completer = new QCompleter(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    ui->m_comboBox->setCompleter(m_completer);
    // Kept in step with the entries but not installed: any typed text is a filter.
    m_validator = new StringListValidator(this);
    // Connected last, so that setting up the combo emits nothing to listeners.
    connectCombo();
}

FilterComboBoxWidget::~FilterComboBoxWidget() = default;

void FilterComboBoxWidget::connectCombo()
{
    connect(ui->m_comboBox, &QComboBox::currentTextChanged, this, &FilterComboBoxWidget::filterValueChanged);
}

void FilterComboBoxWidget::setFilterValues(const QStringList& values)
{
    // The replacement itself is no user choice, so it must not reach the page.
    disconnect(ui->m_comboBox, nullptr, this, nullptr);
    ui->m_comboBox->clear();
    ui->m_comboBox->insertItems(0, values);
    m_validator->setStringList(values);
    // The completer deletes a previous model it is the parent of.
    m_completer->setModel(new QStringListModel(values, m_completer));
    connectCombo();
}

// A value that is not in the list, even one differing just in case, leaves the current filter as
// it is.
void FilterComboBoxWidget::setFilterValue(const QString& value)
{
    const int index = ui->m_comboBox->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        ui->m_comboBox->setCurrentIndex(index);
}

QString FilterComboBoxWidget::filterValue() const
{
    return ui->m_comboBox->currentText();
}

void FilterComboBoxWidget::renameFilterValue(int index, const QString& text)
{
    // Refilling the combo loses the current row, so its number is kept here and set again at the
    // end.
    const int current = ui->m_comboBox->currentIndex();
    ui->m_comboBox->setItemText(index, text);
    QStringList values;
    values.reserve(ui->m_comboBox->count());
    for (int i = 0; i < ui->m_comboBox->count(); ++i)
        values.append(ui->m_comboBox->itemText(i));
    setFilterValues(values);
    // The signal is connected again by now, so going back from row 0 to row 2, for example, emits
    // filterValueChanged.
    ui->m_comboBox->setCurrentIndex(current);
}

void FilterComboBoxWidget::setLabelText(const QString& text)
{
    ui->m_label->setText(text);
}

// Here the signal stays connected, unlike in setFilterValues, so a change of text is passed on.
void FilterComboBoxWidget::clear()
{
    ui->m_comboBox->clear();
}

void FilterComboBoxWidget::focusFilter()
{
    // The focus proxy hands the focus to the combo box.
    setFocus(Qt::ShortcutFocusReason);
    if (QLineEdit* edit = ui->m_comboBox->lineEdit())
        edit->selectAll();
}

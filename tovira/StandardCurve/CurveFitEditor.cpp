/*
 * Lets the user pick a fit by name and reports it through editingFinished. That signal also
 * follows setCurrentFit and the menu action, so a receiver needs hasUserChoice to recognise a pick
 * from the list.
 */
#include "CurveFitEditor.h"

#include "CCurveFit.h"
#include "ui_CurveFitEditor.h"

CurveFitEditor::CurveFitEditor(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CurveFitEditor>())
{
    m_ui->setupUi(this);
    // activated fires for user picks only, even for the item already current. The flag is set
    // before the signal so that receivers see it.
    connect(m_ui->m_comboBox, &QComboBox::activated, this, [this] {
        m_userChoice = true;
        emit editingFinished();
    });
}

CurveFitEditor::~CurveFitEditor() = default;

QComboBox* CurveFitEditor::comboBox() const
{
    return m_ui->m_comboBox;
}

QToolButton* CurveFitEditor::toolButton() const
{
    return m_ui->m_toolButton;
}

void CurveFitEditor::setMenuActions(const QList<QAction*>& actions)
{
    m_ui->m_toolButton->addActions(actions);
}

// Adds to the items already there, so a second call would list the fits twice.
void CurveFitEditor::setFitOptions(const QList<int>& options)
{
    for (int option : options)
        m_ui->m_comboBox->addItem(CCurveFit::curveFitEnumToString(CCurveFit::FitOption(option)));
}

// Call this after setFitOptions: a fit added to a still empty combo would appear again among the
// options.
void CurveFitEditor::setCurrentFit(const QString& fit)
{
    QComboBox* combo = m_ui->m_comboBox;
    // A fit the options leave out (a file's "2C 4PL") stays what it is unless the user picks another.
    if (!fit.isEmpty() && combo->findText(fit, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(fit);
    combo->setCurrentText(fit);
    emit editingFinished();
}

QString CurveFitEditor::currentFit() const
{
    return m_ui->m_comboBox->currentText();
}

// Leaves m_userChoice as it is, since no item was picked.
void CurveFitEditor::on_actionSet_for_All_Analytes_triggered()
{
    emit editingFinished();
}

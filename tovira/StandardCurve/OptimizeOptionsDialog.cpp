/*
 * Turns three choices into two independent answers, fit and outliers: the combined choice says yes
 * to both, each of the others to one.
 */
#include "OptimizeOptionsDialog.h"

#include "ResourceIcons.h"
#include "ui_OptimizeOptionsDialog.h"

OptimizeOptionsDialog::OptimizeOptionsDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::OptimizeOptionsDialog>())
{
    m_ui->setupUi(this);
    setWindowIcon(ResourceIcons::icon(QStringLiteral(":/resources/icons8-fantasy-48.png")));
}

OptimizeOptionsDialog::~OptimizeOptionsDialog() = default;

bool OptimizeOptionsDialog::optimizeFit() const
{
    return m_ui->m_optimizeFitAndOutliers->isChecked() || m_ui->m_optimizeCurveFit->isChecked();
}

bool OptimizeOptionsDialog::removeOutliers() const
{
    return m_ui->m_optimizeFitAndOutliers->isChecked() || m_ui->m_removeOutliers->isChecked();
}

// Also moves the selection: true checks the combined choice, false checks fit only, the one choice
// this call never disables. A choice made earlier is therefore not kept.
void OptimizeOptionsDialog::setOutlierRemovalEnabled(bool enabled)
{
    m_ui->m_optimizeFitAndOutliers->setEnabled(enabled);
    m_ui->m_removeOutliers->setEnabled(enabled);
    (enabled ? m_ui->m_optimizeFitAndOutliers : m_ui->m_optimizeCurveFit)->setChecked(true);
}

/*
 * Passes its parent to QMessageBox; the item name and count keep their header defaults.
 */
#include "SaveAnalysisDialog.h"

SaveAnalysisDialog::SaveAnalysisDialog(QWidget* parent)
    : QMessageBox(parent)
{
}

#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class OptimizeOptionsDialog;
}

// Asks how a curve is to be optimised for all analytes: fit and outliers, fit only, or outliers only.
// It changes nothing itself; the caller reads the choice when the dialog is accepted.
class OptimizeOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptimizeOptionsDialog(QWidget* parent = nullptr);
    ~OptimizeOptionsDialog() override;

    bool optimizeFit() const;
    bool removeOutliers() const;
    void setOutlierRemovalEnabled(bool enabled);

private:
    std::unique_ptr<Ui::OptimizeOptionsDialog> m_ui;
};

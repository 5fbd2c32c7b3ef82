#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ExcelDataTypeDialog;
}

// Asks which kind of spreadsheet an .xls or .xlsx file is before it is read: a Bio-Plex Manager
// export or the generic input template. The window keeps one, so the last choice stays chosen.
class ExcelDataTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExcelDataTypeDialog(QWidget* parent = nullptr);
    ~ExcelDataTypeDialog() override;

    bool isGenericInput() const;

private:
    std::unique_ptr<Ui::ExcelDataTypeDialog> m_ui;
};

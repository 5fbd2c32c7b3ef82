#pragma once

#include <QMessageBox>
#include <QString>

// A message box the window keeps among its common dialogs, with an item name and a number.
class SaveAnalysisDialog : public QMessageBox
{
    Q_OBJECT

public:
    explicit SaveAnalysisDialog(QWidget* parent = nullptr);

    QString itemName() const { return m_itemName; }
    int count() const { return m_count; }

private:
    QString m_itemName = QStringLiteral("Test");
    int m_count = 0;
};

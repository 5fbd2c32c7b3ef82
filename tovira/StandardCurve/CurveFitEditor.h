#pragma once

#include <QAction>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QToolButton;

namespace Ui {
class CurveFitEditor;
}

// A combo box of fit names with a menu button beside it. A pick in the combo is announced with
// editingFinished; the button's menu shows the actions the delegate hands in.
class CurveFitEditor : public QWidget
{
    Q_OBJECT

public:
    explicit CurveFitEditor(QWidget* parent = nullptr);
    ~CurveFitEditor() override;

    void setMenuActions(const QList<QAction*>& actions);
    void setFitOptions(const QList<int>& options);
    // Selects the fit, offering it as an item when it is not among the options.
    void setCurrentFit(const QString& fit);
    QString currentFit() const;
    // Whether the user picked an item since the editor was filled.
    bool hasUserChoice() const { return m_userChoice; }

    QComboBox* comboBox() const;
    QToolButton* toolButton() const;

signals:
    void editingFinished();

private slots:
    void on_actionSet_for_All_Analytes_triggered();

private:
    std::unique_ptr<Ui::CurveFitEditor> m_ui;
    bool m_userChoice = false;
};

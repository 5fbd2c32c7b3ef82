#pragma once

#include <QSharedPointer>
#include <QWidget>

#include <memory>

class CTest;
class QAuditTrailTableModel;
class QDateTimeDelegate;

namespace Ui {
class QAuditTrailWidget;
}

// The audit trail of one test, in UTC or local time, with the Sign button that signs the test
// electronically.
class QAuditTrailWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QAuditTrailWidget(QWidget* parent = nullptr);
    ~QAuditTrailWidget() override;

    // The test whose trail is shown and signed; null shows nothing.
    void setTest(QSharedPointer<CTest> test);
    QSharedPointer<CTest> test() const { return m_test; }

private slots:
    void on_m_utcTimeButton_toggled(bool checked);
    void on_m_signButton_clicked();

private:
    std::unique_ptr<Ui::QAuditTrailWidget> m_ui;
    QSharedPointer<CTest> m_test;
    QAuditTrailTableModel* m_model;
    QDateTimeDelegate* m_timeDelegate;
};

/*
 * Connects a test's audit trail to a table view and opens the signing dialog for that test.
 * setTest passes the trail to the model, whose reset then refreshes the view and its column
 * widths. The time zone choice affects only the delegate that draws the Time column, not the
 * entries.
 */
#include "QAuditTrailWidget.h"
#include "ui_QAuditTrailWidget.h"

#include "CTest.h"
#include "QAuditTrail.h"
#include "QAuditTrailTableModel.h"
#include "QDateTimeDelegate.h"
#include "QSignFileDialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QScopedPointer>

QAuditTrailWidget::QAuditTrailWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::QAuditTrailWidget>())
{
    // Must come first, as it creates the child widgets used below. It also connects the on_..._...
    // slots by object name, so renaming a button breaks its slot without a compile error.
    m_ui->setupUi(this);
    m_model = new QAuditTrailTableModel(this);
    m_ui->m_auditTrailView->setModel(m_model);
    m_ui->m_auditTrailView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_timeDelegate = new QDateTimeDelegate(this);
    // The view does not take ownership of a delegate; this widget is its parent and deletes it.
    m_ui->m_auditTrailView->setItemDelegateForColumn(QAuditTrailTableModel::Time, m_timeDelegate);
    m_ui->m_localTimeButton->setText(
        tr("Local Time (") + QDateTime::currentDateTime().toString(QStringLiteral("t")) + QLatin1Char(')'));
    connect(m_model, &QAbstractItemModel::dataChanged, m_ui->m_auditTrailView,
        &QTableView::resizeColumnsToContents);
    // The model resets on every change of the trail.
    connect(m_model, &QAbstractItemModel::modelReset, m_ui->m_auditTrailView,
        &QTableView::resizeColumnsToContents);
    m_ui->m_signButton->setEnabled(false);
}

QAuditTrailWidget::~QAuditTrailWidget() = default;

void QAuditTrailWidget::setTest(QSharedPointer<CTest> test)
{
    // The shared pointer keeps the test alive while it is shown. Should letting go of the old test
    // delete its trail, the model's QPointer turns null before the next line runs.
    m_test = std::move(test);
    m_model->setAuditTrail(m_test ? m_test->auditTrail() : nullptr);
    m_ui->m_signButton->setEnabled(!m_test.isNull());
}

void QAuditTrailWidget::on_m_utcTimeButton_toggled(bool checked)
{
    m_timeDelegate->setTimeSpec(checked ? Qt::UTC : Qt::LocalTime);
    // Changing the delegate emits no model signal, so the visible cells have to be repainted by
    // hand.
    m_ui->m_auditTrailView->viewport()->update();
}

void QAuditTrailWidget::on_m_signButton_clicked()
{
    if (!m_test)
        return;
    // The dialog is deleted through deleteLater, once control is back in the event loop, rather
    // than at the end of this slot.
    QScopedPointer<QSignFileDialog, QScopedPointerDeleteLater> dialog(new QSignFileDialog(m_test));
    dialog->exec();
}

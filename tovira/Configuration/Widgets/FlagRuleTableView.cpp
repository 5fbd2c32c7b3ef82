/*
 * Builds the rule table of one data type: it creates the model, gives each column its own delegate
 * and connects the buttons. Edits run from a delegate into the model, and the rule list accessors
 * pass straight through to that model. The buttons add a rule at the end, remove the current one
 * or go back to the default list.
 */
#include "FlagRuleTableView.h"
#include "ui_FlagRuleTableView.h"

#include "AutoFlagSettingsTableModel.h"
#include "CheckBoxDelegate.h"
#include "ComboBoxDelegate.h"
#include "FlagRuleValueDelegate.h"

#include <QHeaderView>

FlagRuleTableView::FlagRuleTableView(const QString& dataType, const QStringList& parameters, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FlagRuleTableView>())
    , m_dataType(dataType)
    , m_parameters(parameters)
{
    // Plain UTF-16 order, case-sensitive, as the parameters are offered.
    std::sort(m_parameters.begin(), m_parameters.end());

    m_ui->setupUi(this);
    // The widgets exist only after setupUi(), so the model and the delegates are attached from
    // here on.
    m_model = new AutoFlagSettingsTableModel(this);
    QTableView* table = m_ui->tableView;
    table->setModel(m_model);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setVisible(false);

    // A view does not take ownership of its delegates, so the table is made their parent and
    // deletes them.
    table->setItemDelegateForColumn(AutoFlagSettingsTableModel::ActiveColumn, new CheckBoxDelegate(table));
    // The delegate takes its list here, so the parameters have to be sorted already.
    table->setItemDelegateForColumn(
        AutoFlagSettingsTableModel::ParameterColumn, new ComboBoxDelegate(m_parameters, table));
    table->setItemDelegateForColumn(
        AutoFlagSettingsTableModel::RuleColumn, new ComboBoxDelegate(ruleSymbols(), table));
    auto* limits = new FlagRuleValueDelegate(table);
    // Until this list is set the delegate treats each limit as a plain number.
    limits->setPercentParameters(percentParameters());
    table->setItemDelegateForColumn(AutoFlagSettingsTableModel::LimitColumn, limits);

    connect(m_ui->addButton, &QPushButton::clicked, this,
        [this]() { m_model->insertRows(m_model->rowCount(), 1); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, &FlagRuleTableView::removeCurrentRule);
    connect(m_ui->resetButton, &QPushButton::clicked, m_model, &AutoFlagSettingsTableModel::revertToDefault);
}

// Defined here, where the generated Ui class is complete, because the unique_ptr has to delete it.
FlagRuleTableView::~FlagRuleTableView() = default;

QStringList FlagRuleTableView::percentParameters()
{
    // Names are matched whole and with case: "MFI CV" is a percentage, "MFI" is not.
    return { QStringLiteral("Result CV"), QStringLiteral("Recovery"), QStringLiteral("Response CV"),
        QStringLiteral("MFI CV") };
}

QStringList FlagRuleTableView::ruleSymbols()
{
    // These have to equal the symbols of FlagDataRule, since the chosen text is turned back into a
    // code by comparing it with them.
    return { QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
        QStringLiteral("="), QStringLiteral("\u2260") };
}

QList<FlagDataRule> FlagRuleTableView::ruleList() const
{
    return m_model->ruleList();
}

void FlagRuleTableView::setRuleList(const QList<FlagDataRule>& rules)
{
    m_model->setRuleList(rules);
}

void FlagRuleTableView::setDefaultRuleList(const QList<FlagDataRule>& rules)
{
    m_model->setDefaultRuleList(rules);
}

void FlagRuleTableView::removeCurrentRule()
{
    const QModelIndex current = m_ui->tableView->currentIndex();
    // With no row selected as current, the button does nothing.
    if (current.isValid() && current.row() >= 0)
        m_model->removeRows(current.row(), 1);
}

/*
 * Shows one rule table per data type and switches between them with a selector. addPage() adds a
 * page to the stack, the selector and the name map together, so a selector position is also a
 * stack position. Rule maps are handed out to the pages by data type name and gathered again by
 * ruleMap(). Three built-in types are added at construction, and addRuleSet() lets the user add
 * more.
 */
#include "FlagRuleUI.h"
#include "ui_FlagRuleUI.h"

#include "FlagRuleTableView.h"

#include <QInputDialog>

FlagRuleUI::FlagRuleUI(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FlagRuleUI>())
{
    m_ui->setupUi(this);
    const QMap<QString, QStringList> parameters = builtInParameters();
    // The list is written out to fix the selector order; iterating the map would give Generic,
    // Luminex, RovurIRI.
    for (const QString& dataType :
        { QStringLiteral("Luminex"), QStringLiteral("RovurIRI"), QStringLiteral("Generic") })
        addPage(dataType, parameters.value(dataType));
    // This direct link between the two indexes works only while entries and pages are added in the
    // same order.
    connect(m_ui->ruleBox, &QComboBox::currentIndexChanged, m_ui->stackedWidget,
        &QStackedWidget::setCurrentIndex);
    m_ui->ruleBox->setCurrentIndex(0);
}

FlagRuleUI::~FlagRuleUI() = default;

QMap<QString, QStringList> FlagRuleUI::builtInParameters()
{
    // Names shared by several types are written once, so that they stay identical. The order
    // within a list does not matter, as each table sorts its own.
    const QString recovery = QStringLiteral("Recovery");
    const QString response = QStringLiteral("Response");
    const QString responseCv = QStringLiteral("Response CV");
    const QString resultCv = QStringLiteral("Result CV");
    return {
        { QStringLiteral("Luminex"),
            { QStringLiteral("Count"), QStringLiteral("MFI"), QStringLiteral("MFI CV"), recovery,
                resultCv } },
        { QStringLiteral("RovurIRI"),
            { QStringLiteral("Avg Ph/RE"), QStringLiteral("Defect Bins"), QStringLiteral("Defect Score"),
                QStringLiteral("Defects"), QStringLiteral("Focus Inner"), QStringLiteral("Focus Outer"),
                QStringLiteral("Focus Peaks"), QStringLiteral("Noise"), QStringLiteral("Noise StdDev"),
                QStringLiteral("RP/sec"), recovery, response, responseCv, resultCv, QStringLiteral("SNR"),
                QStringLiteral("Scan Time (sec)"), QStringLiteral("TP/sec"), QStringLiteral("Temp.") } },
        { QStringLiteral("Generic"), { recovery, response, responseCv, resultCv } },
    };
}

void FlagRuleUI::addPage(const QString& dataType, const QStringList& parameters)
{
    auto* page = new FlagRuleTableView(dataType, parameters, m_ui->stackedWidget);
    m_ui->stackedWidget->addWidget(page);
    // Entry and page are appended in the same call, which keeps their positions equal; the map
    // then finds the page by name.
    m_ui->ruleBox->addItem(dataType);
    m_pages.insert(dataType, page);
}

void FlagRuleUI::setDefaultRuleMap(const FlagRuleMap& rules)
{
    // Only the list that Reset uses is set here; the rules on show stay as they are.
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        if (FlagRuleTableView* page = m_pages.value(it.key()))
            page->setDefaultRuleList(it.value());
    }
}

void FlagRuleUI::setRuleMap(const FlagRuleMap& rules)
{
    // A data type without a page is passed over, and a page without an entry in the map keeps its
    // current rules. An entry with an empty list empties its page.
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        if (FlagRuleTableView* page = m_pages.value(it.key()))
            page->setRuleList(it.value());
    }
}

FlagRuleMap FlagRuleUI::ruleMap() const
{
    FlagRuleMap rules;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        rules.insert(it.key(), it.value()->ruleList());
    return rules;
}

void FlagRuleUI::addRuleSet()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Add Rule Set"),
        QStringLiteral("Rule Set Name"), QLineEdit::Normal, QStringLiteral("Untitled Rule"), &ok);
    // Cancelling either prompt, or leaving it empty, adds nothing.
    if (!ok || name.isEmpty())
        return;
    // A second page under a taken name would replace the first one's rules when they are collected.
    if (FlagRuleTableView* existing = m_pages.value(name)) {
        // The page's stack position serves as the selector position, so the user is taken to the
        // existing rule set.
        m_ui->ruleBox->setCurrentIndex(m_ui->stackedWidget->indexOf(existing));
        return;
    }
    // The answer becomes the parameter choices of the new table: "A,B" offers A and B. The table
    // itself starts without rules.
    const QString answer = QInputDialog::getText(this, QStringLiteral("Add Parameters"),
        QStringLiteral("Add parameters seperated by a comma"), QLineEdit::Normal, QString(), &ok);
    if (!ok || answer.isEmpty())
        return;
    // The selector entry comes only together with its page, so entry n always shows page n.
    addPage(name, answer.split(QLatin1Char(','), Qt::KeepEmptyParts));
}

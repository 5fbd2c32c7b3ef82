#include "PlateExperimentStackedWidget.h"

#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "PlateEditorWidget.h"
#include "QEditMetadataWidget.h"
#include "QGroupOptionsWidget.h"
#include "SecurityPolicy.h"

#include <QIcon>
#include <QToolBox>

PlateExperimentStackedWidget::PlateExperimentStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
{
}

PlateExperimentStackedWidget::~PlateExperimentStackedWidget() = default;

void PlateExperimentStackedWidget::setTest(QSharedPointer<CTest> test)
{
    m_test = std::move(test);
}

QString PlateExperimentStackedWidget::experimentPageKey(const QString& experimentName)
{
    return QStringLiteral("Results View: ") + experimentName;
}

bool PlateExperimentStackedWidget::isLayoutEditable() const
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    return policy && policy->hasPermission(SecurityPolicy::EditLayout);
}

bool PlateExperimentStackedWidget::showPageIfExists(const QString& key)
{
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->objectName() == key) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void PlateExperimentStackedWidget::showEditPlateWindow(const QString& plateName)
{
    showEditPlateWindow(plateName, CWellLocation::WholePlate, QString());
}

void PlateExperimentStackedWidget::showEditPlateWindow(
    const QString& plateName, CWellLocation::LocationType locationType)
{
    showEditPlateWindow(plateName, locationType, QString());
}

void PlateExperimentStackedWidget::showEditPlateWindow(
    const QString& plateName, CWellLocation::LocationType locationType, const QString& groupName)
{
    if (!m_test)
        return;
    const QString key = PlateEditorWidget::editorKey(plateName, locationType);
    if (!showPageIfExists(key)) {
        CPlates* plates = m_test->plates();
        const int index = plates->indexOfName(plateName);
        if (index < 0)
            return;
        const int plateId = plates->idAt(index);
        auto* editor = new PlateEditorWidget(plateId, m_test, nullptr, locationType);
        auto* options = new QGroupOptionsWidget(editor);
        options->setPlateEditor(editor);
        editor->toolBoxWidget()->addItem(
            options, QIcon(QStringLiteral(":/resources/Settings-48.png")), tr("Editor Options"));
        editor->toolBoxWidget()->addItem(new QEditMetadataWidget(plateId, plates, isLayoutEditable()),
            QIcon(QStringLiteral(":/resources/Edit Property-48.png")), tr("Plate Details"));
        editor->setObjectName(key);
        addWidget(editor);
        setCurrentWidget(editor);
        connect(editor, &GenericTestDataWidget::dataNoLongerValid, this,
            &PlateExperimentStackedWidget::removeInvalidWidget);
    }
    if (groupName.isEmpty())
        return;
    if (auto* editor = qobject_cast<PlateEditorWidget*>(currentWidget()))
        editor->selectWellsWithGroup(groupName);
}

void PlateExperimentStackedWidget::showExperimentResults(
    const QString& experimentName, const QString& standardName, const QString& groupName)
{
    Q_UNUSED(standardName)
    Q_UNUSED(groupName)
    if (!m_test || m_test->experiments()->indexOfName(experimentName) < 0)
        return;
    // The experiment analysis page is not part of the program yet: an experiment opens no page.
    showPageIfExists(experimentPageKey(experimentName));
}

void PlateExperimentStackedWidget::removeInvalidWidget()
{
    auto* page = qobject_cast<QWidget*>(sender());
    if (!page || indexOf(page) < 0)
        return;
    removeWidget(page);
    page->disconnect();
    page->deleteLater();
}

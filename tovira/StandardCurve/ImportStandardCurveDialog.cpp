/*
 * Reads a second saved test and copies the standard groups checked by the user into the open test.
 * The file is chosen through the security policy and read by a BinaryResultsFactory; the tree is
 * filled and OK enabled only when both tests share a bead id. m_sourceTest and the tree's model
 * are replaced together, because accepting takes the group names from the tree and looks them up
 * in the plates of m_sourceTest. The open test is changed only while accepting, after the
 * permission has been asked again.
 */
#include "ImportStandardCurveDialog.h"

#include "BinaryResultsFactory.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "SecurityPolicy.h"
#include "TestFileConstants.h"
#include "ui_ImportStandardCurveDialog.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>
#include <iterator>

ImportStandardCurveDialog::ImportStandardCurveDialog(QSharedPointer<CTest> test, QWidget* parent)
    : QDialog(parent)
    , m_test(std::move(test))
    , m_ui(std::make_unique<Ui::ImportStandardCurveDialog>())
{
    // setupUi connects the on_object_signal slots by name, so renaming a slot or a form object
    // silently breaks the connection.
    m_ui->setupUi(this);
    m_ui->treeView->setModel(nullptr);
    setWindowTitle(tr("Import External Curve"));
    m_userConfiguration = m_test->userConfiguration();
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_ui->m_analyteMismatchWidget->hide();
}

ImportStandardCurveDialog::~ImportStandardCurveDialog() = default;

// Gives "<application> Result Files (*<extension>)". Nothing is put between the star and the
// constant, so the constant has to bring its own dot.
QString ImportStandardCurveDialog::resultFileFilter()
{
    return QGuiApplication::applicationDisplayName() + QStringLiteral(" Result Files (*")
        + kDottedTestFileExtension + QLatin1Char(')');
}

void ImportStandardCurveDialog::showMessage(const QString& text)
{
    // The short warning stays on one line; a reader's message is a paragraph.
    m_ui->m_appendLabel->setWordWrap(text.size() > 60);
    m_ui->m_appendLabel->setText(text);
    m_ui->m_analyteMismatchWidget->show();
}

// Builds one top row per plate with its standard groups as unchecked boxes below; a plate without
// standard groups still gets its row. The items are not editable because their text is later the
// key by which a group is found in the source test. The parent owns the returned model.
QStandardItemModel* ImportStandardCurveDialog::groupTree(const CTest& source, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    const QList<CPlateData> plates = source.plates()->plates();
    for (const CPlateData& plate : plates) {
        auto* plateItem = new QStandardItem(plate.name());
        plateItem->setEditable(false);
        const QList<CGroupData> groups = plate.groups();
        for (const CGroupData& group : groups) {
            if (group.type() != CGroupData::Standard)
                continue;
            auto* groupItem = new QStandardItem(group.name());
            groupItem->setEditable(false);
            groupItem->setCheckable(true);
            groupItem->setCheckState(Qt::Unchecked);
            plateItem->appendRow(groupItem);
        }
        model->appendRow(plateItem);
    }
    return model;
}

void ImportStandardCurveDialog::on_m_openRawDataFileBtn_clicked()
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    const QUrl directory = m_userConfiguration ? m_userConfiguration->lastUsedSaveDirectory() : QUrl();
    const QUrl url = policy
        ? policy->getOpenFileUrl(this, tr("Open Results File"), directory, resultFileFilter())
        : QUrl();
    // Without a policy no file dialog opens and the url is empty, just as after a cancel. Either
    // way nothing has been changed yet, so a file opened earlier stays on offer.
    if (url.isEmpty())
        return;
    m_ui->m_rawDataFileEdit->setText(url.fileName(QUrl::FullyDecoded));
    // Only the folder is kept, without the file name, as the starting point of the next open
    // dialog.
    if (m_userConfiguration)
        m_userConfiguration->setLastUsedSaveUrl(url.adjusted(QUrl::RemoveFilename));

    QSharedPointer<CTest> read;
    QString readerMessage;
    {
        // The reader lives only inside this block; the shared pointer and the message taken from
        // it are all that is used afterwards.
        BinaryResultsFactory reader;
        reader.setSecurityPolicy(policy);
        reader.setUserConfiguration(m_userConfiguration);
        reader.extractResults(url);
        read = reader.test();
        readerMessage = reader.message();
    }
    QPushButton* ok = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    if (!read) {
        qDebug() << "Was not successful";
        // The field names the unreadable file now: nothing of an earlier file may stay on offer.
        m_sourceTest.reset();
        // A view does not delete its model, so the old tree is detached first and then deleted
        // here. It is null when no file was opened before, which delete accepts.
        QAbstractItemModel* previous = m_ui->treeView->model();
        m_ui->treeView->setModel(nullptr);
        delete previous;
        ok->setEnabled(false);
        showMessage(readerMessage.isEmpty() ? BinaryResultsFactory::readErrorText() : readerMessage);
        return;
    }

    // set_intersection needs both ranges sorted; the lists are local copies, so the order of the
    // analytes in the tests is untouched. Beads 25, 12 and 30, 25 become 12, 25 and 25, 30 and
    // share 25, which is enough to go on.
    QList<int> ownBeads = m_test->analytes()->beadIds();
    QList<int> otherBeads = read->analytes()->beadIds();
    std::sort(ownBeads.begin(), ownBeads.end());
    std::sort(otherBeads.begin(), otherBeads.end());
    QList<int> shared;
    std::set_intersection(ownBeads.cbegin(), ownBeads.cend(), otherBeads.cbegin(), otherBeads.cend(),
        std::back_inserter(shared));
    if (shared.isEmpty()) {
        ok->setEnabled(false);
        showMessage(tr("No analytes with matching regions found."));
        return;
    }

    // OK is enabled although nothing is checked yet; accepting without a checked group simply
    // imports nothing.
    ok->setEnabled(true);
    m_ui->m_analyteMismatchWidget->hide();
    m_sourceTest = read;
    QAbstractItemModel* previous = m_ui->treeView->model();
    // The view gets the new tree before the old one is deleted, so it never points at a deleted
    // model.
    m_ui->treeView->setModel(groupTree(*m_sourceTest, this));
    delete previous;
}

void ImportStandardCurveDialog::on_buttonBox_accepted()
{
    // Cleared before the early returns, so that a refused or empty import does not report the
    // names of an earlier one.
    m_importedGroupNames.clear();
    const auto* tree = qobject_cast<QStandardItemModel*>(m_ui->treeView->model());
    if (m_ui->m_rawDataFileEdit->text().isEmpty() || !tree || !m_sourceTest) {
        accept();
        return;
    }
    // The groups are copied into the test without a command: the layout permission is asked here,
    // at the moment of the copy, whatever it was when the dialog opened.
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    if (!policy || !policy->hasPermission(SecurityPolicy::EditLayout)) {
        qWarning() << "External standards not imported: permission to edit the layout not granted";
        reject();
        return;
    }

    // Maps bead id to the source test's analyte id, since the two tests may number the same
    // analyte differently: a source analyte with id 3 on bead 25 is entered as 25 to 3. If two
    // source analytes had the same bead, the later one would win.
    QMap<int, int> analyteMap;
    const CAnalytes* sourceAnalytes = m_sourceTest->analytes();
    for (int i = 0; i < sourceAnalytes->count(); ++i) {
        const int id = sourceAnalytes->idAt(i);
        analyteMap.insert(sourceAnalytes->byId(id)->beadId(), id);
    }
    for (int row = 0; row < tree->rowCount(); ++row) {
        const QStandardItem* plate = tree->item(row);
        for (int child = 0; child < plate->rowCount(); ++child) {
            const QStandardItem* group = plate->child(child);
            if (group->checkState() != Qt::Checked)
                continue;
            const QString name
                = m_test->plates()->importExternalStandard(group->text(), m_sourceTest->plates(), analyteMap);
            // An empty name means that no group was made; the remaining checked groups are still
            // tried.
            if (!name.isEmpty())
                m_importedGroupNames.append(name);
        }
    }
    accept();
}

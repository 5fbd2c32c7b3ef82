/*
 * Drives QLoginDialog through its real widgets, found by object name, and checks what reaches a
 * LoginPolicy that records its calls. Each test builds its own dialog, so no state passes from one
 * to the next. A null user name opens the dialog for a fresh login, where OK passes first the URL
 * and then the credentials to the policy. A non-null name, even an empty one, opens it as an
 * unlock, with the name and the server fixed. A refused login leaves the dialog open for another
 * try.
 */
#include "../../common/LoginPolicy.h"
#include "QLoginDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Searches nested children too and returns null if none has this name and type, so the names must
// match the object names in the form. The dialog keeps ownership of the result.
QLineEdit* field(QLoginDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

QLabel* invalidLabel(QLoginDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("m_invalidLabel"));
}

// Clicks the button itself so that the dialog's own handler runs; the callers read the outcome
// straight after, without waiting for an event loop.
void pressOk(QLoginDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Selecting everything first makes the keys replace the old text. After a refused login the
// password field still holds "guess", and typing "again" behind it would give "guessagain".
void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestQLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void userNameField_data();
    void userNameField();
    void formShowsFieldsAndButtons();
    void okHandsUrlThenCredentialsToPolicy();
    void refusedLoginKeepsDialogOpenWithMessage();
    void closeAndEscapeReject();
    void unlockKeepsTheServerOfTheSession();
};

void TestQLoginDialog::userNameField_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("editable");
    QTest::newRow("null") << QString() << true;
    // Null and empty need separate rows because only isNull() tells them apart: QString() leaves
    // the name open for typing, "" locks it.
    QTest::newRow("empty") << QStringLiteral("") << false;
    QTest::newRow("named") << QStringLiteral("analyst") << false;
}

void TestQLoginDialog::userNameField()
{
    QFETCH(QString, userName);
    QFETCH(bool, editable);
    QLoginDialog dialog(userName);
    dialog.show();
    QLineEdit* name = field(dialog, "usernameLineEdit");
    // Null and empty strings compare equal in Qt, so the text cannot separate the first two rows;
    // the enabled state and isUnlock() do.
    QCOMPARE(name->text(), userName.isNull() ? QString() : userName);
    QCOMPARE(name->isEnabled(), editable);
    QCOMPARE(dialog.isUnlock(), !editable);
    // Typing changes only an editable field.
    QTest::keyClicks(name, QStringLiteral("x"));
    QCOMPARE(name->text(), editable ? QStringLiteral("x") : userName);
}

void TestQLoginDialog::formShowsFieldsAndButtons()
{
    QLoginDialog dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Login"));
    QCOMPARE(field(dialog, "passwordLineEdit")->echoMode(), QLineEdit::Password);
    // A child of a hidden window counts as not visible, so this check has meaning only once the
    // dialog is shown.
    QVERIFY(!invalidLabel(dialog)->isVisible());
    QCOMPARE(invalidLabel(dialog)->text(), QStringLiteral("Incorrect user name or password!"));
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Close);
}

void TestQLoginDialog::okHandsUrlThenCredentialsToPolicy()
{
    // Declared before the dialog so that it is destroyed after it; the dialog is given a plain
    // pointer.
    LoginPolicy policy;
    QLoginDialog dialog;
    dialog.setSecurityPolicy(&policy);
    // Setting the policy has already filled in a server. setUrl() then replaces it, and the typed
    // address replaces that in turn, so the policy must receive the third value.
    QCOMPARE(dialog.url(), QStringLiteral("https://login.lab.example"));
    dialog.setUrl(QStringLiteral("https://stored.lab.example"));
    QCOMPARE(field(dialog, "urlLineEdit")->text(), QStringLiteral("https://stored.lab.example"));
    dialog.show();
    type(field(dialog, "usernameLineEdit"), QStringLiteral("analyst"));
    type(field(dialog, "passwordLineEdit"), QStringLiteral("secret"));
    type(field(dialog, "urlLineEdit"), QStringLiteral("https://typed.lab.example"));
    pressOk(dialog);
    // The order matters: the server has to be set before the login that is meant for it.
    QCOMPARE(
        policy.calls, (QStringList { "setServerUrl https://typed.lab.example", "login analyst/secret" }));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.isLoggedIn());
    QCOMPARE(dialog.url(), QStringLiteral("https://typed.lab.example"));
}

void TestQLoginDialog::refusedLoginKeepsDialogOpenWithMessage()
{
    LoginPolicy policy;
    QLoginDialog dialog;
    dialog.setSecurityPolicy(&policy);
    dialog.show();
    type(field(dialog, "usernameLineEdit"), QStringLiteral("analyst"));
    type(field(dialog, "passwordLineEdit"), QStringLiteral("guess"));
    pressOk(dialog);
    QVERIFY(dialog.isVisible());
    QVERIFY(invalidLabel(dialog)->isVisible());
    QVERIFY(!dialog.isLoggedIn());
    QCOMPARE(field(dialog, "passwordLineEdit")->text(), QStringLiteral("guess"));
    QCOMPARE(field(dialog, "usernameLineEdit")->text(), QStringLiteral("analyst"));

    // Each attempt hands the URL again; the message stays until the dialog closes.
    type(field(dialog, "passwordLineEdit"), QStringLiteral("again"));
    pressOk(dialog);
    QVERIFY(invalidLabel(dialog)->isVisible());
    type(field(dialog, "passwordLineEdit"), QStringLiteral("secret"));
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(policy.calls,
        (QStringList { "setServerUrl https://login.lab.example", "login analyst/guess",
            "setServerUrl https://login.lab.example", "login analyst/again",
            "setServerUrl https://login.lab.example", "login analyst/secret" }));
}

void TestQLoginDialog::closeAndEscapeReject()
{
    LoginPolicy policy;
    QLoginDialog dialog;
    dialog.setSecurityPolicy(&policy);
    dialog.show();
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
    // Rejected is 0, also the result of a dialog that was never closed, so the visibility check is
    // what proves that the click worked.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(policy.calls.isEmpty());
}

void TestQLoginDialog::unlockKeepsTheServerOfTheSession()
{
    LoginPolicy policy;
    // The policy's non-null user name selects unlock mode, so the policy must exist before the
    // dialog.
    QLoginDialog dialog(policy.userName());
    dialog.setSecurityPolicy(&policy);
    dialog.show();
    QLineEdit* url = field(dialog, "urlLineEdit");
    QCOMPARE(url->text(), QStringLiteral("https://login.lab.example"));
    QVERIFY(url->isReadOnly());
    QVERIFY(!url->isEnabled());
    url->selectAll();
    QTest::keyClicks(url, QStringLiteral("https://elsewhere.example"));
    QCOMPARE(url->text(), QStringLiteral("https://login.lab.example"));

    type(field(dialog, "passwordLineEdit"), QStringLiteral("secret"));
    pressOk(dialog);
    // No setServerUrl entry here, unlike a fresh login: an unlock goes to the server the policy
    // already has.
    QCOMPARE(policy.calls, QStringList { "login analyst/secret" });
    QCOMPARE(policy.server, QStringLiteral("https://login.lab.example"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The class has Q_OBJECT inside a .cpp file, so the moc file included below must follow its
// definition.
QTEST_MAIN(TestQLoginDialog)
#include "tst_qlogindialog.moc"

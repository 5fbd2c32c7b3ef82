/*
 * Checks which permission an undo command needs and that a command is permitted only if its
 * children are too. build() turns a short text into a tree of commands, some declaring a
 * permission through ICommandPermission and the others falling back to EditLayout. GrantingPolicy
 * then answers from a fixed set, so each row of permitted() pairs one tree with one set of grants.
 */
#include "CNoSecurityPolicy.h"
#include "CommandPermission.h"

#include <QSet>
#include <QTest>
#include <QUndoCommand>

#include <memory>

namespace {

// A policy that grants only the listed permissions.
class GrantingPolicy : public CNoSecurityPolicy
{
public:
    explicit GrantingPolicy(const QSet<int>& granted)
        : m_granted(granted)
    {
    }
    // The other answers are inherited; just the permission check differs from the built-in policy,
    // which would grant everything.
    bool hasPermission(int code) override { return m_granted.contains(code); }

private:
    QSet<int> m_granted;
};

// ICommandPermission is a second base beside QUndoCommand, so a command can state its permission
// while code that holds a plain QUndoCommand pointer still has to find it out.
class DeclaredCommand : public QUndoCommand, public ICommandPermission
{
public:
    DeclaredCommand(SecurityPolicy::Permission permission, QUndoCommand* parent = nullptr)
        : QUndoCommand(parent)
        , m_permission(permission)
    {
    }
    SecurityPolicy::Permission requiredPermission() const override { return m_permission; }

private:
    SecurityPolicy::Permission m_permission;
};

// Builds a command from a short description: "plain", "exclude", "analyse",
// or "<parent>>child1,child2" for a parent with children.
QUndoCommand* build(const QString& description, QUndoCommand* parent = nullptr)
{
    // The text before the first '>' names this command and the rest lists its children.
    // "plain>plain>analyse" gives a plain root and the rest "plain>analyse", which becomes one
    // child with a child of its own.
    const QString head = description.section(QLatin1Char('>'), 0, 0);
    QUndoCommand* command = nullptr;
    if (head == QLatin1String("exclude"))
        command = new DeclaredCommand(SecurityPolicy::ExcludeData, parent);
    else if (head == QLatin1String("analyse"))
        command = new DeclaredCommand(SecurityPolicy::AnalyzeData, parent);
    else
        command = new QUndoCommand(parent);
    // The rest is split at each comma before going deeper, so a comma separates children of this
    // level: in "a>b>c,d" the d belongs to a, not to b.
    const QString children = description.section(QLatin1Char('>'), 1);
    if (!children.isEmpty()) {
        for (const QString& child : children.split(QLatin1Char(',')))
            build(child, command);
    }
    return command;
}

} // namespace

class TestCommandPermission : public QObject
{
    Q_OBJECT

private slots:
    void permitted_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<bool>("permitted");
        const QList<int> layout { SecurityPolicy::EditLayout };
        const QList<int> exclude { SecurityPolicy::ExcludeData };
        const QList<int> both { SecurityPolicy::EditLayout, SecurityPolicy::ExcludeData };
        QTest::newRow("undeclared needs layout, granted") << "plain" << layout << true;
        QTest::newRow("undeclared needs layout, refused") << "plain" << exclude << false;
        QTest::newRow("declared exclude, granted") << "exclude" << exclude << true;
        QTest::newRow("declared exclude, only layout") << "exclude" << layout << false;
        QTest::newRow("analyse refused") << "analyse" << both << false;
        QTest::newRow("nothing granted") << "exclude" << QList<int>() << false;
        // The parent and its first child need ExcludeData, which is granted, but the plain child
        // needs EditLayout. One refused child is enough to refuse the whole command.
        QTest::newRow("child needs more than parent") << "exclude>exclude,plain" << exclude << false;
        QTest::newRow("parent and children granted") << "exclude>exclude,plain" << both << true;
        // The refused command sits two levels down, so checking only the direct children would
        // wrongly permit this one.
        QTest::newRow("grandchild refused") << "plain>plain>analyse" << both << false;
    }
    void permitted()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, granted);
        QFETCH(bool, permitted);
        GrantingPolicy policy(QSet<int>(granted.cbegin(), granted.cend()));
        // Owning the root is enough, as it deletes its children.
        const std::unique_ptr<QUndoCommand> built(build(command));
        QCOMPARE(isCommandPermitted(&policy, built.get()), permitted);
    }

    void builtInPolicyGrantsEveryCommand()
    {
        CNoSecurityPolicy policy;
        const std::unique_ptr<QUndoCommand> built(build(QStringLiteral("analyse>exclude,plain")));
        QVERIFY(isCommandPermitted(&policy, built.get()));
        // requiredPermission() speaks for the one command alone: the root needs AnalyzeData
        // whatever its children need, and child 1, the plain one, gets the EditLayout default.
        QCOMPARE(requiredPermission(built.get()), SecurityPolicy::AnalyzeData);
        QCOMPARE(requiredPermission(built->child(1)), SecurityPolicy::EditLayout);
    }

    void missingPolicyOrCommandIsRefused()
    {
        CNoSecurityPolicy policy;
        QUndoCommand command;
        // A missing policy or command means refusal, not a crash or a silent permit.
        QVERIFY(!isCommandPermitted(nullptr, &command));
        QVERIFY(!isCommandPermitted(&policy, nullptr));
    }
};

QTEST_MAIN(TestCommandPermission)
#include "tst_commandpermission.moc"

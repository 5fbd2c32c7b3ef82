#pragma once

// A security policy whose permissions are granted or refused code by code; everything else is the
// built-in policy's. The user name is fixed so that audit entries compare.
//
//     auto policy = QSharedPointer<PermissionPolicy>::create();
//     policy->refuse(SecurityPolicy::EditLayout);        // 104 refused, everything else granted
//     auto test = TestDocumentFixture::build(policy);
//
// The policy can be changed after a test was built with it: the test asks at every command, the
// views at their construction (so build the view after refusing).

#include "CNoSecurityPolicy.h"

#include <QSet>
#include <QSharedPointer>

class PermissionPolicy : public CNoSecurityPolicy
{
public:
    explicit PermissionPolicy(QSet<int> refused = {})
        : m_refused(std::move(refused))
    {
    }

    // A policy that refuses one code and grants every other.
    static QSharedPointer<PermissionPolicy> without(int code)
    {
        return QSharedPointer<PermissionPolicy>::create(QSet<int> { code });
    }

    void setPermission(int code, bool granted)
    {
        if (granted)
            m_refused.remove(code);
        else
            m_refused.insert(code);
    }
    void refuse(int code) { setPermission(code, false); }
    void grant(int code) { setPermission(code, true); }

    // How often each code was asked, for tests that check a view asked at all.
    int timesAsked(int code) const { return m_asked.value(code); }

    bool hasPermission(int code) override
    {
        ++m_asked[code];
        return !m_refused.contains(code);
    }
    QString userName() override { return QStringLiteral("analyst"); }
    QString computerName() override { return QStringLiteral("bench-7"); }

private:
    QSet<int> m_refused;
    QHash<int, int> m_asked;
};

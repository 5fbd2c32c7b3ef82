#include "QAboutDialog.h"
#include "ui_QAboutDialog.h"

#include "CreditsDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

// Fixed when the program is built; a build may set its own.
#ifndef TOVIRA_BUILD_NUMBER
#define TOVIRA_BUILD_NUMBER "3714"
#endif
#ifndef TOVIRA_BUILD_DATE
#define TOVIRA_BUILD_DATE "Mar 22 2023"
#endif

namespace {

// The address as the box shows it: word joiners around the "://" keep the scheme on the line of the
// host, where a wrapped line would otherwise end in "https://"; it may still wrap after a slash of
// the path.
QString shownAddress(const QString& address)
{
    const QString joiner(QChar(0x2060));
    QString shown = address;
    return shown.replace(QStringLiteral("://"),
        joiner + QLatin1Char(':') + joiner + QLatin1Char('/') + joiner + QLatin1Char('/') + joiner);
}

} // namespace

QAboutDialog::QAboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_creditsDialog(new CreditsDialog(this))
    , m_ui(std::make_unique<Ui::QAboutDialog>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->m_versionValue->setText(QCoreApplication::applicationVersion());
    m_ui->m_builtOnValue->setText(buildText());
    m_ui->m_openSourceLabel->setText(QStringLiteral(
        "<p align=\"center\">This software incorporates components from <a href=\"qrc:/html/credits.html\">"
        "<span style=\" text-decoration: underline; color:#0000ff;\">open source projects</span></a>.</p>"));
    m_ui->m_techSupportLabel->setText(QStringLiteral(
        "<p>For product information and technical support, please visit <a href=\"%1\">%2</a>.</p>")
                                          .arg(productPage(), shownAddress(productPage())));
    connect(m_ui->m_techSupportLabel, &QLabel::linkActivated, this, &QAboutDialog::openLink);
}

QAboutDialog::~QAboutDialog() = default;

QString QAboutDialog::buildNumber()
{
    return QStringLiteral(TOVIRA_BUILD_NUMBER);
}

QString QAboutDialog::buildDate()
{
    return QStringLiteral(TOVIRA_BUILD_DATE);
}

QString QAboutDialog::productPage()
{
    return QStringLiteral("https://www.tavik.example/tovira");
}

QString QAboutDialog::buildText()
{
    return QStringLiteral(" (Build ") + buildNumber() + QLatin1Char(' ') + buildDate() + QLatin1Char(')');
}

void QAboutDialog::openLink(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void QAboutDialog::on_m_openSourceLabel_linkActivated(const QString&)
{
    m_creditsDialog->show();
}

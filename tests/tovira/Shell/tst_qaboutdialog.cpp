/*
 * Tests the about box, the credits dialog it opens, and two smaller widgets, the corner logo and
 * the navigation bar. Links are exercised by emitting the labels' linkActivated signal, and a URL
 * handler set up around each test records what would have gone to the desktop. The credits page is
 * read from the program's resources and compared with the libraries loaded in the process and with
 * the fonts built in. The support address is laid out again in a separate text document to find
 * where its lines break. The last test saves pictures of both dialogs.
 */
#include "CornerLogoWidget.h"
#include "CreditsDialog.h"
#include "NavigationBarWidget.h"
#include "QAboutDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace {

// Takes the links the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // In the order received; init() creates a new catcher, so each test starts with an empty list.
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this by the name "open" given in init(), so it must remain a slot
    // taking one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// The mapped shared objects of this process.
QString loadedLibraries()
{
    // This path exists on Linux only, and the sole caller is guarded accordingly. If it can't be
    // read the result is empty, which makes the caller's check fail rather than pass.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

// The lines of a label's rich text laid out at a width in the label's font, as the label lays it out,
// without the word joiners that hold characters together.
QStringList laidOutLines(const QLabel* label, int width)
{
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(label->text());
    document.setTextWidth(width);
    // Asking for the size forces the layout to be done; before that the blocks may report no
    // lines.
    document.size();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's text includes the space it breaks after, so joining the returned lines
            // gives back the full text. Start and length count the word joiners (U+2060), so these
            // are removed only after the piece is cut out.
            lines << block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060));
        }
    }
    return lines;
}

// Returns the component names in page order. Only headings of the exact form h2 around a single
// link are found; a heading with other attributes or without a link is passed over.
QStringList creditedComponents(const QString& html)
{
    QStringList names;
    static const QRegularExpression heading(QStringLiteral("<h2><a href=\"[^\"]*\">([^<]+)</a></h2>"));
    for (const QRegularExpressionMatch& match : heading.globalMatch(html))
        names << match.captured(1);
    return names;
}

} // namespace

class TestQAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsVersionAndBuild();
    void openSourceLinkShowsCredits();
    void supportLinkOpensInBrowser();
    void supportAddressWrapsOnlyAfterItsHost_data();
    void supportAddressWrapsOnlyAfterItsHost();
    void creditsNameWhatTheProgramIsBuiltFrom_data();
    void creditsNameWhatTheProgramIsBuiltFrom();
    void creditsCoverEveryBuiltInFont();
    void cornerLogoAndNavigationBar();
    void renderAboutBox();

private:
    UrlCatcher* m_catcher = nullptr;
};

void TestQAboutDialog::initTestCase()
{
    // The about box is expected to show this version, so it is set before any dialog is created.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.2"));
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestQAboutDialog::init()
{
    m_catcher = new UrlCatcher;
    // While these handlers are set, QDesktopServices::openUrl() calls the catcher for the four
    // schemes instead of starting a browser.
    for (const char* scheme : { "http", "https", "qrc", "file" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), m_catcher, "open");
}

void TestQAboutDialog::cleanup()
{
    // The handlers are removed before the catcher they point to is deleted. The list of schemes
    // must match the one in init().
    for (const char* scheme : { "http", "https", "qrc", "file" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    delete m_catcher;
}

void TestQAboutDialog::showsVersionAndBuild()
{
    QAboutDialog about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("m_versionValue"))->text(), QStringLiteral("1.2.2"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("m_builtOnValue"))->text(),
        QStringLiteral(" (Build 3714 Mar 22 2023)"));
    QVERIFY(about.isModal());
    QCOMPARE(about.windowModality(), Qt::ApplicationModal);
    QVERIFY(!(about.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(about.layout()->sizeConstraint(), QLayout::SetFixedSize);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The fixed size constraint takes effect when the layout is activated, hence the comparison
    // only after the window is shown.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(about.findChild<QFrame*>(QStringLiteral("line_2")));
}

void TestQAboutDialog::openSourceLinkShowsCredits()
{
    QAboutDialog about;
    about.show();
    auto* label = about.findChild<QLabel*>(QStringLiteral("m_openSourceLabel"));
    QVERIFY(label->text().contains(QStringLiteral("href=\"qrc:/html/credits.html\"")));
    QVERIFY(label->text().contains(QStringLiteral("open source projects")));
    // With external links enabled the label would open the address itself and not emit
    // linkActivated, so the dialog could not show the credits.
    QVERIFY(!label->openExternalLinks());
    QVERIFY(!about.creditsDialog()->isVisible());

    emit label->linkActivated(QStringLiteral("qrc:/html/credits.html"));
    QVERIFY(about.creditsDialog()->isVisible());
    QCOMPARE(about.creditsDialog()->windowTitle(), QStringLiteral("Credits"));
    // A second activation while the credits are open must reuse the same dialog; the child count
    // of 1 below confirms that none was added.
    emit label->linkActivated(QStringLiteral("qrc:/html/credits.html"));
    QVERIFY(about.creditsDialog()->isVisible());
    QCOMPARE(about.findChildren<CreditsDialog*>().size(), 1);
    // The qrc link is handled inside the program and must not reach the desktop.
    QVERIFY(m_catcher->opened.isEmpty());
}

void TestQAboutDialog::supportLinkOpensInBrowser()
{
    QAboutDialog about;
    auto* label = about.findChild<QLabel*>(QStringLiteral("m_techSupportLabel"));
    QVERIFY(label->text().startsWith(
        QStringLiteral("<p>For product information and technical support, please visit <a href=")));
    emit label->linkActivated(QAboutDialog::productPage());
    // Comparing the whole list also checks that the page is opened once and not twice.
    QCOMPARE(m_catcher->opened, QList<QUrl> { QUrl(QAboutDialog::productPage()) });
    QVERIFY(!about.creditsDialog()->isVisible());
}

void TestQAboutDialog::supportAddressWrapsOnlyAfterItsHost_data()
{
    QTest::addColumn<int>("width"); // 0: the label's own, as the box is shown
    QTest::newRow("as shown") << 0;
    QTest::newRow("400 pixels") << 400;
    QTest::newRow("300 pixels") << 300;
    QTest::newRow("220 pixels") << 220;
    // Too narrow for the address: it wraps after the host's slash.
    QTest::newRow("180 pixels") << 180;
}

// The address stays whole where it fits on a line; otherwise a line ends only at a dot or slash
// after "://", never inside "https://". The link and its text are the address itself.
void TestQAboutDialog::supportAddressWrapsOnlyAfterItsHost()
{
    QFETCH(int, width);
    QAboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const auto* label = about.findChild<QLabel*>(QStringLiteral("m_techSupportLabel"));
    const QString address = QAboutDialog::productPage();
    QVERIFY(label->text().contains(QStringLiteral("<a href=\"") + address + QStringLiteral("\">")));
    // The label has its final width only once the box is shown, which is why the test waits for
    // exposure first. The other rows use their fixed width and need just the label's font and
    // text.
    const QStringList lines = laidOutLines(label, width > 0 ? width : label->contentsRect().width());
    const QString text = lines.join(QString());
    // Proves that the layout lost nothing and that word joiners were the only hidden characters,
    // so positions in the joined text can be used below.
    QCOMPARE(text,
        QStringLiteral("For product information and technical support, please visit ") + address
            + QLatin1Char('.'));

    const int start = int(text.indexOf(address));
    const int schemeEnd = start + int(address.indexOf(QStringLiteral("://"))) + 3;
    int at = 0;
    for (const QString& line : lines) {
        // Now the position just after this line's last character. Breaks at or before the start of
        // the address, or at or after its end, don't split it and are skipped.
        at += int(line.size());
        if (at <= start || at >= start + address.size())
            continue;
        const QString ending = text.mid(at - 1, 1);
        QVERIFY2(at > schemeEnd && (ending == QStringLiteral(".") || ending == QStringLiteral("/")),
            qPrintable(lines.join(QStringLiteral(" | "))));
    }
    if (width == 0) {
        // Shown, the box has room for the address on one line.
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                     [&address](const QString& line) { return line.contains(address); }),
            qPrintable(lines.join(QStringLiteral(" | "))));
    }
}

void TestQAboutDialog::creditsNameWhatTheProgramIsBuiltFrom_data()
{
    QTest::addColumn<QString>("component");
    // Start of the shared object's file name; a version suffix may follow it.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("licence");
    QTest::newRow("Qt") << "Qt"
                        << "libQt6Core.so"
                        << "GNU LGPL version 3";
    QTest::newRow("libxlsxwriter") << "libxlsxwriter"
                                   << "libxlsxwriter.so"
                                   << "BSD 2-Clause";
    QTest::newRow("minizip") << "minizip"
                             << "libminizip.so"
                             << "zlib License";
    QTest::newRow("zlib") << "zlib"
                          << "libz.so"
                          << "zlib License";
}

void TestQAboutDialog::creditsNameWhatTheProgramIsBuiltFrom()
{
    QFETCH(QString, component);
    QFETCH(QString, library);
    QFETCH(QString, licence);
    CreditsDialog credits;
    auto* browser = credits.findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
    QCOMPARE(browser->source(), QUrl(QStringLiteral("qrc:/html/credits.html")));
    QVERIFY(browser->isReadOnly());
    QVERIFY(browser->openExternalLinks());
    QVERIFY(browser->toPlainText().startsWith(QStringLiteral("Credits")));

    QFile page(QStringLiteral(":/html/credits.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QStringList credited = creditedComponents(html);
    QVERIFY(credited.contains(component));
    // The leading ">" and the closing tags make this the component's own heading and not a mention
    // of its name elsewhere.
    const int at = int(html.indexOf(QStringLiteral(">") + component + QStringLiteral("</a></h2>")));
    const int next = int(html.indexOf(QStringLiteral("<h2>"), at));
    // The search ends at the next heading, or at the end of the page for the last component.
    // Without that limit, minizip could pass on the "zlib License" stated under zlib.
    QVERIFY(html.mid(at, next < 0 ? -1 : next - at).contains(licence));

    // Each library credited is one the running program really has loaded.
#ifdef Q_OS_LINUX
    QVERIFY2(loadedLibraries().contains(QLatin1Char('/') + library), qPrintable(library));
#endif
    // Nothing is credited beyond these libraries and the built-in fonts.
    const QStringList known { "Qt", "libxlsxwriter", "minizip", "zlib", "Lato" };
    for (const QString& name : credited)
        QVERIFY2(known.contains(name), qPrintable(name));
}

void TestQAboutDialog::creditsCoverEveryBuiltInFont()
{
    QFile page(QStringLiteral(":/html/credits.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QStringList credited = creditedComponents(QString::fromUtf8(page.readAll()));
    QDirIterator fonts(QStringLiteral(":/fonts"), QDir::Files);
    while (fonts.hasNext()) {
        const QString file = fonts.next();
        const int id = QFontDatabase::addApplicationFont(file);
        // A file Qt can't load as a font gives -1 and needs no credit here.
        if (id < 0)
            continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            // Only the first word of the family is compared, so "Lato Black" is covered by the
            // credit for "Lato".
            const QString base = family.section(QLatin1Char(' '), 0, 0);
            QVERIFY2(credited.contains(base), qPrintable(file + QStringLiteral(": ") + family));
        }
    }
}

void TestQAboutDialog::cornerLogoAndNavigationBar()
{
    CornerLogoWidget logo;
    auto* label = logo.findChild<QLabel*>(QStringLiteral("label"));
    QCOMPARE(label->styleSheet(), QStringLiteral("image: url(:/resources/initial-t-cyan.png)"));
    // The style sheet is only text and would compare equal even if the picture were absent from
    // the resources, so the picture is loaded as well.
    QVERIFY(!QPixmap(QStringLiteral(":/resources/initial-t-cyan.png")).isNull());
    QCOMPARE(label->minimumWidth(), 50);

    NavigationBarWidget bar;
    // Names and texts run in parallel: the entry at one index in both lists belongs to the same
    // button.
    const QStringList names { "m_analysisButton", "m_rawDataButton", "m_qcButton", "m_testInfoButton" };
    const QStringList texts { "Analysis", "Raw Data", "QC", "Test Info" };
    QList<QToolButton*> buttons;
    for (int i = 0; i < names.size(); ++i) {
        auto* button = bar.findChild<QToolButton*>(names.at(i));
        QVERIFY(button);
        QCOMPARE(button->text(), texts.at(i));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(button->minimumSize(), QSize(70, 50));
        QCOMPARE(button->maximumWidth(), 70);
        QVERIFY(button->autoRaise());
        buttons << button;
    }
    QVERIFY(!bar.highlightedButton());
    // A plain click triggers no action, so nothing is highlighted.
    bar.show();
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QVERIFY(!bar.highlightedButton());

    // The signal is emitted by hand, as these buttons have no action to trigger. Sending it twice
    // checks that a repeat leaves the highlight on instead of toggling it off.
    QAction first(QStringLiteral("first"));
    emit buttons.at(0)->triggered(&first);
    emit buttons.at(0)->triggered(&first);
    QCOMPARE(bar.highlightedButton(), buttons.at(0));
    QCOMPARE(buttons.at(0)->styleSheet(), NavigationBarWidget::highlightStyle());
    emit buttons.at(2)->triggered(&first);
    QCOMPARE(bar.highlightedButton(), buttons.at(2));
    // Counts the buttons with a style sheet of their own; exactly one means that moving the
    // highlight from the first button to the third also cleared the first.
    int highlighted = 0;
    for (QToolButton* button : buttons)
        highlighted += button->styleSheet().isEmpty() ? 0 : 1;
    QCOMPARE(highlighted, 1);
}

// Apart from the windows appearing and the files being written, nothing about the look is checked;
// the pictures are there to be viewed.
void TestQAboutDialog::renderAboutBox()
{
    QAboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QApplication::processEvents();
    // TOVIRA_BIN_DIR must be defined by the build as a string literal. The folder lies beside that
    // directory, and mkpath() also succeeds when it already exists, so a repeated run replaces the
    // pictures.
    const QString folder
        = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(about.grab().save(QDir(folder).absoluteFilePath(QStringLiteral("about_box.png"))));

    CreditsDialog credits;
    credits.show();
    QVERIFY(QTest::qWaitForWindowExposed(&credits));
    QVERIFY(credits.grab().save(QDir(folder).absoluteFilePath(QStringLiteral("credits.png"))));
}

// Widgets need a full QApplication, which this macro creates. The moc file is included below
// because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(TestQAboutDialog)
#include "tst_qaboutdialog.moc"

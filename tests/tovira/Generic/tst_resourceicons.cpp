#include "ResourceIcons.h"

#include <QDirIterator>
#include <QImage>
#include <QPixmap>
#include <QTest>

class TestResourceIcons : public QObject
{
    Q_OBJECT

private slots:
    // A path asked for again is the same icon, read once, and it draws as a fresh icon of the file
    // does.
    void sharedAndDrawnAsTheFile()
    {
        const QString path = QStringLiteral(":/resources/Edit Column-48.png");
        const QIcon first = ResourceIcons::icon(path);
        QVERIFY(!first.isNull());
        QCOMPARE(ResourceIcons::icon(path).cacheKey(), first.cacheKey());
        for (const QSize size : { QSize(16, 16), QSize(48, 48) }) {
            const QImage shared = first.pixmap(size).toImage();
            QVERIFY(!shared.isNull());
            QCOMPARE(shared, QIcon(path).pixmap(size).toImage());
        }
        QVERIFY(
            ResourceIcons::icon(QStringLiteral(":/resources/Undo-48.png")).cacheKey() != first.cacheKey());
    }

    // Every picture of the resources reads the same each time: Qt 6.4 fills a 16-bit RGB picture
    // with a transparent colour partly from memory it never wrote, so each read draws differently.
    void everyPictureReadsTheSameEachTime()
    {
        int pictures = 0;
        QDirIterator files(QStringLiteral(":/resources"), { QStringLiteral("*.png") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QImage first(path);
            QVERIFY2(!first.isNull(), qPrintable(path));
            QVERIFY2(QImage(path) == first, qPrintable(path));
            ++pictures;
        }
        QVERIFY(pictures > 0);
    }
};

QTEST_MAIN(TestResourceIcons)
#include "tst_resourceicons.moc"

/*
 * Makes a single file-name part out of free text and joins names to a folder, refusing a path that
 * leaves it.
 */
#include "SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString SafeFileName::part(const QString& text)
{
    static const QRegularExpression reserved(QStringLiteral("[/\\\\<>:\"|?*\\x00-\\x1f\\x7f]|\\.{2,}"));
    QString result = text;
    result.replace(reserved, QStringLiteral("_"));
    if (result.isEmpty() || result == QLatin1String("."))
        return QStringLiteral("_");
    return result;
}

QString SafeFileName::inFolder(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return QString();
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.filePath(fileName));
    // For folder /out and name ../a.xlsx the cleaned path is /a.xlsx; its parent / is not /out, so
    // the result is empty.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        return QString();
    return path;
}

#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include <functional>

class CTest;
class QIODevice;
class QWidget;

// The one way an export reaches a file: the security policy asks for the target and writes the
// finished bytes. Text reports and images are written into memory first; workbooks and PDF
// documents, which their libraries write to a path, into a private temporary folder. A written
// file is opened with the desktop's default application; a failure shows "Problem Saving File".
class ReportFileExport
{
public:
    ReportFileExport(QSharedPointer<CTest> test, QWidget* parent);

    // The policy's save dialog, starting in the last save folder with the default name (made safe
    // as a file name). The extension is appended when the chosen name does not end with it
    // (case-sensitive). Empty when cancelled; otherwise the folder becomes the last save folder.
    QUrl askSaveUrl(const QString& defaultName, const QString& filter, const QString& extension);

    bool writeBytes(const QUrl& target, const QByteArray& bytes);
    // The writer fills an open buffer; false from the writer writes nothing.
    bool writeDevice(const QUrl& target, const std::function<bool(QIODevice*)>& writer);
    // The writer makes a file at the path it is given, inside a private temporary folder, with the
    // given file name; its bytes are then written to the target.
    bool writeThroughFile(
        const QUrl& target, const QString& fileName, const std::function<bool(const QString& path)>& writer);

    // After a write: opens the file when written, else shows the warning.
    void finish(const QUrl& target, bool written);
    static void showProblem(QWidget* parent);

    static QString problemTitle();
    static QString problemText();

private:
    QSharedPointer<CTest> m_test;
    QWidget* m_parent;
};

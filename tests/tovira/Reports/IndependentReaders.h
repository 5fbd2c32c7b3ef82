#pragma once

// Reading report files back with readers that share no code with the writers: Python's openpyxl
// (Debian python3-openpyxl) for workbooks, Python's csv module for text reports and poppler's
// pdftotext (poppler-utils) for PDF documents.

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace IndependentReaders {

inline QString script()
{
    return QStringLiteral(TOVIRA_SOURCE_DIR "/tests/tovira/Reports/report_readers.py");
}

inline bool run(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// A Python that imports every module given; empty when there is none. Debian's interpreter first:
// a python3 earlier on PATH may lack the packages.
inline QString python(const QStringList& modules)
{
    for (const QString& candidate :
        { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        if (!candidate.isEmpty() && QFile::exists(candidate)
            && run(candidate, QStringList { script(), QStringLiteral("check") } + modules, nullptr))
            return candidate;
    }
    return QString();
}

inline QString pdftotext()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// Sheets ("name", "cells": r, c, t, v, fmt, bold) and pictures (sheet, row, col, cx, cy, md5).
inline QJsonObject xlsx(const QString& python, const QString& path)
{
    QByteArray output;
    if (!run(python, { script(), QStringLiteral("xlsx"), path }, &output))
        return QJsonObject();
    return QJsonDocument::fromJson(output).object();
}

// The pictures of a workbook read from its package: "sheet", "row", "col", "cx", "cy" (EMU), the
// PNG's "width" and "height" in pixels, and "file", the name of its bytes written into the folder.
inline QList<QJsonObject> pictures(const QString& python, const QString& path, const QString& folder)
{
    QByteArray output;
    QList<QJsonObject> result;
    if (!run(python, { script(), QStringLiteral("pictures"), path, folder }, &output))
        return result;
    for (const QJsonValue& picture : QJsonDocument::fromJson(output).array())
        result.append(picture.toObject());
    return result;
}

inline QList<QStringList> csv(const QString& python, const QString& path, QChar separator)
{
    QByteArray output;
    const QString name = separator == QLatin1Char('\t') ? QStringLiteral("tab") : QString(separator);
    QList<QStringList> rows;
    if (!run(python, { script(), QStringLiteral("csv"), path, name }, &output))
        return rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(output).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

inline QString pdfText(const QString& path)
{
    QByteArray output;
    if (!run(pdftotext(), { QStringLiteral("-layout"), path, QStringLiteral("-") }, &output))
        return QString();
    return QString::fromUtf8(output);
}

// The cells of one sheet of an openpyxl dump, by (row, column).
inline QHash<QPair<int, int>, QJsonObject> cells(const QJsonObject& dump, const QString& sheet)
{
    QHash<QPair<int, int>, QJsonObject> result;
    for (const QJsonValue& s : dump.value(QLatin1String("sheets")).toArray()) {
        if (s.toObject().value(QLatin1String("name")).toString() != sheet)
            continue;
        for (const QJsonValue& cell : s.toObject().value(QLatin1String("cells")).toArray()) {
            const QJsonObject c = cell.toObject();
            result.insert({ c.value(QLatin1String("r")).toInt(), c.value(QLatin1String("c")).toInt() }, c);
        }
    }
    return result;
}

// A workbook read back by openpyxl, cell by cell.
class Workbook
{
public:
    Workbook() = default;
    explicit Workbook(const QJsonObject& dump)
        : m_dump(dump)
    {
        for (const QJsonValue& s : dump.value(QLatin1String("sheets")).toArray()) {
            const QJsonObject sheet = s.toObject();
            const QString name = sheet.value(QLatin1String("name")).toString();
            m_names.append(name);
            auto& cells = m_cells[name];
            for (const QJsonValue& cell : sheet.value(QLatin1String("cells")).toArray()) {
                const QJsonObject c = cell.toObject();
                cells.insert({ c.value(QLatin1String("r")).toInt(), c.value(QLatin1String("c")).toInt() }, c);
            }
        }
    }

    bool isValid() const { return !m_names.isEmpty(); }
    QStringList sheets() const { return m_names; }
    // The cell; an empty object where the sheet has none.
    QJsonObject cell(const QString& sheet, int row, int column) const
    {
        return m_cells.value(sheet).value({ row, column });
    }
    // The text of a string cell, or a number as its shortest text.
    QString text(const QString& sheet, int row, int column) const
    {
        const QJsonValue value = cell(sheet, row, column).value(QLatin1String("v"));
        return value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : value.toVariant().toString();
    }
    bool isBold(const QString& sheet, int row, int column) const
    {
        return cell(sheet, row, column).value(QLatin1String("bold")).toBool();
    }
    // The first row from `from` whose cell in the column holds the text; -1 when none.
    int rowOf(const QString& sheet, int column, const QString& text, int from = 0) const
    {
        int last = -1;
        for (auto it = m_cells.value(sheet).cbegin(); it != m_cells.value(sheet).cend(); ++it)
            last = std::max(last, it.key().first);
        for (int row = from; row <= last; ++row) {
            if (m_cells.value(sheet).contains({ row, column }) && this->text(sheet, row, column) == text)
                return row;
        }
        return -1;
    }
    // Every row holding the text in the column.
    QList<int> rowsOf(const QString& sheet, int column, const QString& text) const
    {
        QList<int> rows;
        for (int row = rowOf(sheet, column, text); row >= 0; row = rowOf(sheet, column, text, row + 1))
            rows.append(row);
        return rows;
    }
    // The texts of a row up to its last cell.
    QStringList rowTexts(const QString& sheet, int row) const
    {
        int last = -1;
        for (auto it = m_cells.value(sheet).cbegin(); it != m_cells.value(sheet).cend(); ++it) {
            if (it.key().first == row)
                last = std::max(last, it.key().second);
        }
        QStringList texts;
        for (int column = 0; column <= last; ++column)
            texts.append(text(sheet, row, column));
        return texts;
    }
    // The pictures of a sheet: "row", "col", "cx", "cy" (EMU) and "md5".
    QList<QJsonObject> pictures(const QString& sheet) const
    {
        QList<QJsonObject> result;
        for (const QJsonValue& p : m_dump.value(QLatin1String("pictures")).toArray()) {
            if (p.toObject().value(QLatin1String("sheet")).toString() == sheet)
                result.append(p.toObject());
        }
        return result;
    }

private:
    QJsonObject m_dump;
    QStringList m_names;
    QHash<QString, QHash<QPair<int, int>, QJsonObject>> m_cells;
};

inline QStringList sheetNames(const QJsonObject& dump)
{
    QStringList names;
    for (const QJsonValue& s : dump.value(QLatin1String("sheets")).toArray())
        names.append(s.toObject().value(QLatin1String("name")).toString());
    return names;
}

} // namespace IndependentReaders

#pragma once

// Reading report files back with readers that share no code with the writers: Python's openpyxl
// (Debian python3-openpyxl) for workbooks, Python's csv module for text reports and poppler's
// pdftotext (poppler-utils) for PDF documents.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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

inline QStringList sheetNames(const QJsonObject& dump)
{
    QStringList names;
    for (const QJsonValue& s : dump.value(QLatin1String("sheets")).toArray())
        names.append(s.toObject().value(QLatin1String("name")).toString());
    return names;
}

} // namespace IndependentReaders

/*
 * Turns signals into text lines through lambdas connected by watch, so a test can compare the
 * order across several signals, then empty the log with take before its next step.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Records the signals of one or more senders, in the order they arrive, as "name(arg, arg)".
class SignalLog : public QObject
{
public:
    QStringList entries;

    template <typename Sender, typename Owner, typename... Args>
    void watch(Sender* sender, void (Owner::*signal)(Args...), const QString& name)
    {
        connect(sender, signal, this, [this, name](Args... args) {
            QStringList texts;
            (texts.append(toText(args)), ...);
            entries.append(name + QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')'));
        });
    }

    QStringList take()
    {
        QStringList result = entries;
        entries.clear();
        return result;
    }

private:
    static QString toText(int value) { return QString::number(value); }
    static QString toText(const QString& value) { return value; }
    // Chosen for types other than int and QString; a bool or double also lands here, since an
    // exact template match beats a conversion to int.
    template <typename T> static QString toText(const T&) { return QStringLiteral("?"); }
};

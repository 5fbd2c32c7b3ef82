/*
 * Reads the configuration text, derives the path of its signature file and computes the salted
 * digest that the signature must equal.
 */
#include "ConfigSignature.h"

#include <QCryptographicHash>
#include <QFile>

#ifndef TOVIRA_ALG_CONFIG_SALT
#error "TOVIRA_ALG_CONFIG_SALT must be defined by the build"
#endif

namespace ConfigSignature {

static constexpr char kSalt[] = TOVIRA_ALG_CONFIG_SALT;
// The seventeenth byte is the terminating null, which digest leaves out.
static_assert(sizeof(kSalt) == 17, "the configuration salt has 16 characters");

bool readTextFile(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

QString signaturePath(const QString& configPath)
{
    // "alg_config.json" gives "alg_config.sig"; a path of fewer than five characters gives just
    // ".sig".
    return configPath.left(qMax<qsizetype>(0, configPath.size() - 5)) + QStringLiteral(".sig");
}

QString digest(const QString& text)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // All of the UTF-8 bytes, so the tail of a non-ASCII text is signed too.
    hash.addData(text.toUtf8());
    hash.addData(QByteArrayView(kSalt, sizeof(kSalt) - 1));
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace ConfigSignature

// Writes the signature file beside each algorithm configuration given on the command line.

#include "ConfigSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

bool signFile(const QString& configPath)
{
    QString text;
    if (!ConfigSignature::readTextFile(configPath, text)) {
        fprintf(stderr, "alg_config_sign: cannot read %s\n", qPrintable(configPath));
        return false;
    }
    if (text.isEmpty()) {
        fprintf(stderr, "alg_config_sign: %s is empty\n", qPrintable(configPath));
        return false;
    }
    const QString sigPath = ConfigSignature::signaturePath(configPath);
    QFile sig(sigPath);
    // Binary mode and no line end: the signature file holds the digest and nothing else.
    if (!sig.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || sig.write(ConfigSignature::digest(text).toLatin1()) != 32 || !sig.flush()) {
        fprintf(stderr, "alg_config_sign: cannot write %s\n", qPrintable(sigPath));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        fprintf(stderr,
            "usage: alg_config_sign CONFIG.json...\n"
            "Writes CONFIG.sig beside each configuration file.\n");
        return 2;
    }
    bool ok = true;
    for (const QString& file : files)
        ok = signFile(file) && ok;
    return ok ? 0 : 1;
}

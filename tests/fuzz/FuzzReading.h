#pragma once

// Opens the fuzzer's bytes through a reader's factory as the main window opens a file: the
// security policy hands the bytes out for the file's name, with the configurations of a fresh
// installation.

#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QUrl>

#include <cstddef>
#include <cstdint>

class FuzzBytesPolicy : public CNoSecurityPolicy
{
public:
    QByteArray bytes;
    QByteArray readFile(const QUrl&) override { return bytes; }
};

// The test a reader of the given factory makes of the bytes, or null. Inputs over 1 MB are left out:
// the fuzzer spends its time on the shapes, not on the length.
template <class Factory>
QSharedPointer<CTest> readThroughFactory(const uint8_t* data, size_t size, const QString& fileName)
{
    static const auto policy = QSharedPointer<FuzzBytesPolicy>::create();
    static const auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    static const auto user = QSharedPointer<CUserConfigurationFile>::create();
    if (size > (1 << 20))
        return {};
    policy->bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    Factory factory;
    factory.setInstrumentConfiguration(instrument);
    factory.setUserConfiguration(user);
    factory.setSecurityPolicy(policy);
    factory.extractResults(QUrl::fromLocalFile(fileName));
    return factory.test();
}

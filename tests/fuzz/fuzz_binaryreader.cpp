// Reads arbitrary bytes as a test file. A refused file must leave no test; a read one must hold no
// more items than the reader allows.
#include "BinaryResultsFactory.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"

#include <QSharedPointer>

namespace {

class BytesPolicy : public CNoSecurityPolicy
{
public:
    QByteArray bytes;
    QByteArray readFile(const QUrl&) override { return bytes; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static const auto policy = QSharedPointer<BytesPolicy>::create();
    static const auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    static const auto user = QSharedPointer<CUserConfigurationFile>::create();
    policy->bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));

    BinaryResultsFactory reader;
    reader.setInstrumentConfiguration(instrument);
    reader.setUserConfiguration(user);
    reader.setSecurityPolicy(policy);
    reader.extractResults(QUrl::fromLocalFile(QStringLiteral("/fuzz/input.tovira")));
    const QSharedPointer<CTest> test = reader.test();
    if (test
        && (test->plates()->count() > BinaryResultsFactory::maxPlates
            || test->analytes()->count() > BinaryResultsFactory::maxAnalytes
            || test->experiments()->count() > BinaryResultsFactory::maxExperiments))
        __builtin_trap();
    return 0;
}

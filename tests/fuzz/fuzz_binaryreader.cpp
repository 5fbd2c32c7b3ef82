// Reads arbitrary bytes as a test file. A refused file must leave no test; a read one must hold no
// more items than the reader allows.
#include "BinaryResultsFactory.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "FuzzApplication.h"
#include "FuzzReading.h"

TOVIRA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QSharedPointer<CTest> test
        = readThroughFactory<BinaryResultsFactory>(data, size, QStringLiteral("/fuzz/input.tovira"));
    if (test
        && (test->plates()->count() > BinaryResultsFactory::maxPlates
            || test->analytes()->count() > BinaryResultsFactory::maxAnalytes
            || test->experiments()->count() > BinaryResultsFactory::maxExperiments))
        __builtin_trap();
    return 0;
}

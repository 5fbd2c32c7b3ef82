// Reads arbitrary bytes as a generic input workbook through the reader the main window picks for an
// .xlsx file of that kind. A workbook that is read makes one plate of a plate's size.
#include "CPlates.h"
#include "FuzzApplication.h"
#include "FuzzReading.h"
#include "GenericInputFactory.h"

TOVIRA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QSharedPointer<CTest> test
        = readThroughFactory<GenericInputFactory>(data, size, QStringLiteral("/fuzz/input.xlsx"));
    if (!test)
        return 0;
    const CPlates* plates = test->plates();
    if (plates->count() != 1 || !CPlateData::isValidPlateSize(plates->at(0)->plateSize()))
        __builtin_trap();
    return 0;
}

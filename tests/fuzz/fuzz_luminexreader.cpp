// Reads arbitrary bytes as an xPONENT export or, by the first byte, as a Bio-Plex workbook (xlsx or
// legacy xls). A test that is read holds no more plates, analytes or experiments than the readers
// allow.
#include "BioPlexExcelReader.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "FuzzApplication.h"
#include "XPonentCsvReader.h"

#include <QSharedPointer>

TOVIRA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;
    static const auto policy = QSharedPointer<CNoSecurityPolicy>::create();
    static const auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    static const auto user = QSharedPointer<CUserConfigurationFile>::create();
    CTest test(policy, instrument, user, false);
    test.setDataType(QStringLiteral("Luminex"));
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    bool loaded = false;
    if (data[0] % 3 == 0) {
        XPonentCsvReader reader(std::move(bytes));
        loaded = reader.load(test);
    } else {
        BioPlexExcelReader reader(std::move(bytes), data[0] % 3 == 1);
        loaded = reader.load(test);
    }
    if (loaded
        && (test.plates()->count() > XPonentCsvReader::maxPlates
            || test.analytes()->count() > XPonentCsvReader::maxAnalytes
            || test.experiments()->count() > XPonentCsvReader::maxExperiments))
        __builtin_trap();
    return 0;
}

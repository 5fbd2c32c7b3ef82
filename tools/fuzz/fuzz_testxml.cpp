// libFuzzer target: the instrument XML test document, plain and compressed, into a fresh test.
#include "CAnalytes.h"
#include "CTest.h"
#include "CTestXmlReader.h"
#include "FuzzApplication.h"

#include <QByteArray>

TOVIRA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool plain : { true, false }) {
        CTest test(QSharedPointer<SecurityPolicy>(), {}, {}, false);
        test.analytes()->add(QStringLiteral("Analyte 1"));
        CTestXmlByteArrayReader reader(bytes, plain);
        reader.read(test);
    }
    return 0;
}

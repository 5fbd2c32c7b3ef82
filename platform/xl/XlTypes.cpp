#include "XlTypes.h"

namespace {
struct ErrorName
{
    int code;
    const char* text;
};
constexpr ErrorName errorNames[] = {
    { 0x00, "#NULL!" },
    { 0x07, "#DIV/0!" },
    { 0x0F, "#VALUE!" },
    { 0x17, "#REF!" },
    { 0x1D, "#NAME?" },
    { 0x24, "#NUM!" },
    { 0x2A, "#N/A" },
};
} // namespace

QString xlErrorText(int code)
{
    for (const ErrorName& e : errorNames) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    return QString();
}

int xlErrorCode(const QString& text)
{
    for (const ErrorName& e : errorNames) {
        if (text == QLatin1String(e.text))
            return e.code;
    }
    return -1;
}

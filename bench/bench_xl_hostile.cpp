// The spreadsheet readers on hostile workbooks: what a read or a refusal costs for inputs that
// declare more than they hold (the whole grid, a cell in the far corner), hold more than a book
// may (too many shared strings) or leave the format's shape (sheets that share a part or a place,
// XML nested, attributed or blank past it). The tests check what is read or refused; this
// measures the cost.
#include "CraftedWorkbooks.h"
#include "XlTestFiles.h"
#include "XlWorkbook.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TOVIRA_SOURCE_DIR "/tests/platform/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void loadAll(benchmark::State& state, const QByteArray& data, XlWorkbook::Kind kind, bool expected)
{
    if (data.isEmpty()) {
        state.SkipWithError("no input");
        return;
    }
    for (auto _ : state) {
        XlWorkbook book(kind);
        if (book.loadRaw(data) != expected) {
            state.SkipWithError(qPrintable(book.errorMessage()));
            return;
        }
    }
    state.counters["bytes"] = double(data.size());
}

// Six sheets that each declare the whole legacy grid for one cell.
void BM_XlsDeclaredGrid(benchmark::State& state)
{
    loadAll(state, fixture("griddims.xls"), XlWorkbook::Kind::Xls, true);
}

// One cell in A1 and one in the last cell of the grid.
void BM_XlsxFarCorner(benchmark::State& state)
{
    const QByteArray data
        = xltest::minimalXlsx(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                             "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"));
    loadAll(state, data, XlWorkbook::Kind::Xlsx, true);
}

// One shared string more than a book may hold: refused.
void BM_XlsxTooManySharedStrings(benchmark::State& state)
{
    QString strings;
    strings.reserve((XlLimits::maxSharedStrings + 1) * 5);
    for (int i = 0; i <= XlLimits::maxSharedStrings; ++i)
        strings += QStringLiteral("<si/>");
    loadAll(state, xltest::minimalXlsx(QString(), QString(), strings), XlWorkbook::Kind::Xlsx, false);
}

// The crafted workbooks of the tests with the layer's own limits, each refused by a bound of the
// format before it costs: sheets that share a part or a place, XML nested, attributed or blank
// past the format's shape.
void BM_XlsxSheetsSharingOnePart(benchmark::State& state)
{
    loadAll(state, crafted::xlsxSheetsSharingOnePart(1024, 100000), XlWorkbook::Kind::Xlsx, false);
}

void BM_XlsxNestedElements(benchmark::State& state)
{
    loadAll(state, crafted::xlsxNestedElements(1000000), XlWorkbook::Kind::Xlsx, false);
}

void BM_XlsxManyAttributes(benchmark::State& state)
{
    loadAll(state, crafted::xlsxManyAttributes(4000, 100), XlWorkbook::Kind::Xlsx, false);
}

void BM_XlsxBlanks(benchmark::State& state)
{
    loadAll(state, crafted::xlsxBlanks(qint64(160) << 20), XlWorkbook::Kind::Xlsx, false);
}

void BM_XlsSheetsAtOneOffset(benchmark::State& state)
{
    loadAll(state, crafted::xlsSheetsAtOneOffset(1024, 50000), XlWorkbook::Kind::Xls, false);
}

void BM_XlsNestedSheets(benchmark::State& state)
{
    loadAll(state, crafted::xlsNestedSheets(1024, 200000), XlWorkbook::Kind::Xls, false);
}

} // namespace

BENCHMARK(BM_XlsDeclaredGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxFarCorner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxTooManySharedStrings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxSheetsSharingOnePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxNestedElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxManyAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxBlanks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsSheetsAtOneOffset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsNestedSheets)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

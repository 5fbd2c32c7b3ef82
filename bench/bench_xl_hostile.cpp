// The spreadsheet readers on hostile workbooks: what a read or a refusal costs for inputs that
// declare more than they hold (the whole grid, a cell in the far corner) or hold more than a book
// may (too many shared strings). The tests check what is read or refused; this measures the cost.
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

} // namespace

BENCHMARK(BM_XlsDeclaredGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxFarCorner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxTooManySharedStrings)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

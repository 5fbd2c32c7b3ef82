#pragma once

#include "ResultsFactory.h"

// Reads the program's own test and template files. A file comes from anywhere: every count, length,
// index and value type in it is checked before it is used, and a damaged file leaves no test.
class BinaryResultsFactory : public ResultsFactory
{
public:
    // Plausible ceilings for the header counts; each count is also bounded by the file size.
    static constexpr int maxAnalytes = 1000;
    static constexpr int maxPlates = 200;
    static constexpr int maxExperiments = 1000;

    BinaryResultsFactory();

    void extractResults(const QUrl& url) override;
    // Reading is not interruptible.
    void cancel() override;

    // For a checksum that does not match.
    static QString readErrorText();
    // For a file whose structure is broken: lengths, counts, indexes or value types.
    static QString parseErrorText();
};

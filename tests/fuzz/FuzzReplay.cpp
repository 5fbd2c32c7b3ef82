// Runs a fuzz target once on each input it is given, in place of libFuzzer: for a builder without
// clang, and for the tests that replay every target's seeds. Arguments are files or folders (their
// files, not their subfolders, in name order). The target's LLVMFuzzerInitialize runs first when
// it has one. A crash or a sanitizer report ends the run, after the name of the input that caused
// it; a missing folder, an unreadable file or no input at all is a failure too, so that a replay
// cannot pass by reading nothing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool collect(const std::string& argument, std::vector<fs::path>* inputs)
{
    std::error_code error;
    const fs::file_status status = fs::status(argument, error);
    if (fs::is_regular_file(status)) {
        inputs->emplace_back(argument);
        return true;
    }
    if (!fs::is_directory(status)) {
        std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", argument.c_str());
        return false;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    if (error) {
        std::fprintf(stderr, "replay: cannot list %s: %s\n", argument.c_str(), error.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    inputs->insert(inputs->end(), files.begin(), files.end());
    return true;
}

// The input in a buffer of exactly its size, so that a sanitizer sees a read past its end.
bool readInput(const fs::path& path, std::unique_ptr<uint8_t[]>* data, size_t* size)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff length = in.tellg();
    if (length < 0)
        return false;
    *size = size_t(length);
    data->reset(new uint8_t[*size]);
    in.seekg(0);
    return in.read(reinterpret_cast<char*>(data->get()), length).good() || *size == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!collect(argv[i], &inputs))
            return 2;
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no input in the folders given\n");
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::pair<double, std::string> slowest { 0.0, std::string() };
    for (const fs::path& path : inputs) {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        if (!readInput(path, &data, &size)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), size);
        std::fflush(stderr);
        const Clock::time_point before = Clock::now();
        const int result = LLVMFuzzerTestOneInput(data.get(), size);
        const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
        // -1 is libFuzzer's "keep this input out of the corpus"; other values are reserved.
        if (result != 0 && result != -1) {
            std::fprintf(stderr, "replay: the target returned %d for %s\n", result, path.c_str());
            return 1;
        }
        if (seconds > slowest.first)
            slowest = { seconds, path.string() };
    }
    std::fprintf(stderr, "replay: %zu inputs in %.2f s, the slowest %.3f s (%s)\n", inputs.size(),
        std::chrono::duration<double>(Clock::now() - start).count(), slowest.first, slowest.second.c_str());
    return 0;
}

// A stand-in for libFuzzer's driver, for compilers without it: runs the
// target once over each file given, and each file below each folder given,
// so that the test tree builds every target and runs it over its seeds.
//   fuzz_<name> [-runs=N] <file or folder> ...
// -runs=N runs each file N times (for timing a target); other options of
// libFuzzer's are accepted and ignored, so a libFuzzer command line (a
// finding to reproduce, say) works here too. Like libFuzzer, it runs the
// empty input first. Fails when it was given no file at all.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
// Defined by the targets that need setting up once; absent otherwise.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "seed driver: %s\n", message.c_str());
    std::exit(1);
}

// The files a path names: itself, or every regular file below it, in order.
void collect(const fs::path &path, std::vector<fs::path> &files)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        fail(path.string() + ": " + error.message());
    if (fs::is_regular_file(status)) {
        files.push_back(path);
        return;
    }
    if (!fs::is_directory(status))
        fail(path.string() + ": neither a file nor a folder");
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file())
            found.push_back(it->path());
    }
    if (error)
        fail(path.string() + ": " + error.message());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

std::vector<std::uint8_t> contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        fail(path.string() + ": could not be read");
    return bytes;
}

// Each input in a buffer of exactly its size, as libFuzzer hands it over,
// so that AddressSanitizer sees a read past its end.
void runOne(const std::vector<std::uint8_t> &bytes)
{
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    long runs = 1;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "-runs=", 6) == 0) {
            char *end = nullptr;
            runs = std::strtol(arg + 6, &end, 10);
            if (*end != '\0' || runs < 1)
                fail(std::string("bad option ") + arg);
        } else if (arg[0] == '-') {
            continue;
        } else {
            collect(arg, files);
        }
    }
    if (files.empty())
        fail("no input files: give the target's seed files or folders");

    runOne({});
    const double cpuStart = cpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (const fs::path &file : files) {
        std::fprintf(stderr, "Running: %s\n", file.c_str());
        const std::vector<std::uint8_t> bytes = contents(file);
        for (long run = 0; run < runs; ++run)
            runOne(bytes);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    std::fprintf(stderr, "Done: %zu files, %ld run(s) each, in %.2f s (%.2f s of CPU)\n", files.size(), runs,
                 wall.count(), cpuSeconds() - cpuStart);
    return 0;
}

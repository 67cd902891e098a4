#include "ParseFloor.h"

#include "SyncFixture.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <map>
#include <utility>

const QByteArray& generatedSync(int rooms, int events) {
    static std::map<std::pair<int, int>, QByteArray> replies;
    QByteArray& bytes = replies[{rooms, events}];
    if (bytes.isEmpty())
        bytes = makeInitialSync(rooms, events);
    return bytes;
}

namespace {

//! The clock of the benchmark's CPU time: this thread's.
double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

void ParseFloor::measure(benchmark::State& state) {
    state.PauseTiming();
    {
        simdjson::padded_string padded(m_bytes.constData(), size_t(m_bytes.size()));
        const double start = threadCPUSeconds();
        simdjson::dom::element root;
        benchmark::DoNotOptimize(m_parser.parse(padded).get(root));
        m_seconds += threadCPUSeconds() - start;
    }
    state.ResumeTiming();
}

void ParseFloor::report(benchmark::State& state) const {
    state.SetBytesProcessed(int64_t(state.iterations()) * m_bytes.size());
    // A rate divides by the iterations' CPU time; inverted, it is their CPU time per floor.
    state.counters["x_parse"] =
        benchmark::Counter(m_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double residentMiB() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool restartPeakResident() {
    FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file)
        return false;
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

double peakResidentMiB() {
    double kib = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                kib = std::atof(line + 6);
                break;
            }
        }
        std::fclose(file);
    }
    return kib / 1024.0;
}

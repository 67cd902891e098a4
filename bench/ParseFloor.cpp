#include "ParseFloor.h"

#include "SyncFixture.h"

#include <simdjson.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

const QByteArray& generatedSync(int rooms, int events) {
    static std::map<std::pair<int, int>, QByteArray> replies;
    QByteArray& bytes = replies[{rooms, events}];
    if (bytes.isEmpty())
        bytes = makeInitialSync(rooms, events);
    return bytes;
}

double simdjsonParseSeconds(const QByteArray& bytes) {
    static std::map<const char*, double> floors;
    if (const auto it = floors.find(bytes.constData()); it != floors.end())
        return it->second;
    simdjson::dom::parser parser;
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        const auto start = std::chrono::steady_clock::now();
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    return floors[bytes.constData()] = times[10];
}

void reportParseRatio(benchmark::State& state, const QByteArray& bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    // A rate of the floor's total over the elapsed time, inverted: elapsed per floor.
    state.counters["x_parse"] =
        benchmark::Counter(simdjsonParseSeconds(bytes) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

#pragma once

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <simdjson.h>

//! The generated initial sync of `rooms` × `events`, made once per process.
const QByteArray& generatedSync(int rooms, int events);

//! simdjson's parse-only of `bytes`, timed once beside each iteration of a benchmark and outside
//! its clock: the floor that decoding is held to, measured under the load of the very iteration
//! it is compared with. Both are timed alike, in this thread's CPU time, as the benchmark's own
//! clock is: wall time would count the waits of a busy machine in one and not the other. The
//! bytes are padded outside the clock, as the decoder pads inside it.
class ParseFloor {
public:
    explicit ParseFloor(const QByteArray& bytes) : m_bytes(bytes) {}
    //! Times one parse with the benchmark's clock paused; once per iteration.
    void measure(benchmark::State& state);
    //! Sets bytes per second and "x_parse", the ratio of the iterations' CPU time to their
    //! floors'.
    void report(benchmark::State& state) const;

private:
    const QByteArray& m_bytes;
    simdjson::dom::parser m_parser;
    double m_seconds = 0;
};

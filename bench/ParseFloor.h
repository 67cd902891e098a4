#pragma once

#include <QByteArray>

#include <benchmark/benchmark.h>

//! The generated initial sync of `rooms` × `events`, made once per process.
const QByteArray& generatedSync(int rooms, int events);

//! The median time of simdjson's parse-only of `bytes` (padded outside the clock, as the
//! decoder pads inside it), measured once per process: the floor that decoding is held to.
double simdjsonParseSeconds(const QByteArray& bytes);

//! Sets bytes per second and "x_parse", the ratio of one iteration to the floor of `bytes`.
void reportParseRatio(benchmark::State& state, const QByteArray& bytes);

//! Resident memory now, after returning freed heap pages to the system.
double residentMiB();

// Set-up shared by the benchmarks of the running view: the generated pairs,
// a private Xvfb, the program's start-up and the comparisons built from them.
#pragma once

#include "parlox.h"

#include <string>
#include <vector>

struct BenchPair {
    std::string label;      // "10k" or "1M"
    DiffInfo* diff;         // owned by the caller
};

// Generates the 10,000- and 1,000,000-line pairs, starts the program (named
// `program` in messages) on a private Xvfb with no files, builds both
// comparisons and returns them. Ends the process with a message when any
// step fails.
std::vector<BenchPair> start_with_bench_pairs(const char* program);

// Waits for the server and handles every pending event.
void process_pending();

// A time in seconds as milliseconds, for the tables the benchmarks print.
std::string milliseconds(double seconds);

// Set-up shared by the benchmarks of the running view: the generated pairs,
// a private Xvfb, the program's start-up and the comparisons built from them.
#pragma once

#include "comparison.h"

#include <memory>
#include <string>
#include <vector>

struct BenchPair {
    std::string label;                  // "10k" or "1M"
    std::unique_ptr<DiffInfo> owned;    // empty while lent to the view
    DiffInfo* diff;                     // the comparison, lent or not
};

// Generates the 10,000- and 1,000,000-line pairs, starts the program (named
// `program` in messages) on a private Xvfb with no files and the command-line
// `options`, builds both comparisons and returns them. `utf8_percent` of the
// lines get multi-byte UTF-8 characters. Ends the process with a message
// when any step fails.
std::vector<BenchPair> start_with_bench_pairs(const char* program,
                                              const std::vector<std::string>& options = {},
                                              int utf8_percent = 0);

// Shows the pair's comparison in the view: the comparison on display goes
// back to the pair it was lent from (or stays the start-up placeholder's
// until the end), and the pair's one takes its place.
void lend_to_view(BenchPair& pair);
// Gives the comparison on display back and shows the start-up placeholder.
void return_to_placeholder();

// Waits for the server and handles every pending event.
void process_pending();

// A time in seconds as milliseconds, for the tables the benchmarks print.
std::string as_milliseconds(double seconds);

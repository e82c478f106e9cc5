// gen_pair [-u PERCENT] LINES LEFT RIGHT [SEED]: writes a benchmark pair of
// files; with -u, about PERCENT of the lines hold multi-byte UTF-8 words.
#include "genpair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    int utf8_percent = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "-u") == 0) {
        utf8_percent = std::atoi(argv[2]);
        first = 3;
    }
    int rest = argc - first;
    if ((rest != 3 && rest != 4) || utf8_percent < 0 || utf8_percent > 100) {
        std::fprintf(stderr, "usage: %s [-u PERCENT] LINES LEFT RIGHT [SEED]\n", argv[0]);
        return 2;
    }
    try {
        long long lines = std::atoll(argv[first]);
        uint64_t seed = rest == 4 ? std::strtoull(argv[first + 3], nullptr, 10) : 20240611;
        PairStats s = generate_pair(lines, argv[first + 1], argv[first + 2], seed, utf8_percent);
        std::printf("left %lld lines %lld bytes, right %lld lines %lld bytes, %lld hunks, %lld changed lines\n",
                    s.left_lines, s.left_bytes, s.right_lines, s.right_bytes, s.hunks, s.changed_lines);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_pair: %s\n", e.what());
        return 2;
    }
    return 0;
}

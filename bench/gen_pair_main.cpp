// gen_pair LINES LEFT RIGHT [SEED]: writes a benchmark pair of files.
#include "genpair.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s LINES LEFT RIGHT [SEED]\n", argv[0]);
        return 2;
    }
    try {
        long long lines = std::atoll(argv[1]);
        PairStats s = argc == 5 ? generate_pair(lines, argv[2], argv[3], std::strtoull(argv[4], nullptr, 10))
                                : generate_pair(lines, argv[2], argv[3]);
        std::printf("left %lld lines %lld bytes, right %lld lines %lld bytes, %lld hunks, %lld changed lines\n",
                    s.left_lines, s.left_bytes, s.right_lines, s.right_bytes, s.hunks, s.changed_lines);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_pair: %s\n", e.what());
        return 2;
    }
    return 0;
}

// Generator of large, deterministic pairs of text files for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

struct PairStats {
    long long left_lines = 0;
    long long right_lines = 0;
    long long left_bytes = 0;
    long long right_bytes = 0;
    long long hunks = 0;
    long long changed_lines = 0;    // left lines removed or replaced plus right lines added
};

// Writes a left file of `lines` lines of about 60 bytes and a right file that
// differs from it in about one line out of a hundred, spread over about
// lines / 200 hunks of changes, insertions and deletions. The same seed gives
// the same pair, byte for byte. `utf8_percent`: about that share of the lines
// get a few words of multi-byte UTF-8 characters (Latin, Greek, wide CJK, an
// emoji); 0 gives pure ASCII. Throws std::runtime_error when a file cannot
// be written.
PairStats generate_pair(long long lines, const std::string& left_path,
                        const std::string& right_path, uint64_t seed = 20240611,
                        int utf8_percent = 0);

// Writes to `edited_path` an edit of the existing file `base_path` of the
// same kind as generate_pair's right file: about one line in a hundred
// changed, inserted or deleted, in about lines / 200 hunks. New lines begin
// with `tag`, so that edits made with different tags never add the same
// line. Throws std::runtime_error when a file cannot be read or written.
PairStats generate_edit(const std::string& base_path, const std::string& edited_path, uint64_t seed, char tag);

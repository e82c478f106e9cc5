// Classifying the lines of diff's normal output.
#pragma once

#include <string_view>

enum DiffLineKind { ADD, CHANGE, DELETE, IGNORED, OTHER };

// Classifies one line of diff output (as read, with its newline if any). The
// four numbers are set only for ADD, CHANGE and DELETE.
DiffLineKind parse_diff_line(std::string_view line, int& left_first, int& left_last,
                             int& right_first, int& right_last);

// The display form of a line: what the panes show for its raw bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The display form of a raw line: tabs expanded to multiples of 8, bytes of
// 128 and above as a backslash and three octal digits, other control
// characters (NUL included) as "^" and a letter. `differs` tells whether the
// display form differs from the raw bytes.
std::string expand_line(std::string_view raw, bool* differs = nullptr);

// The length of the display form of `text`, in bytes (one a column).
size_t display_length(const char* text, size_t len);

// Writes at most `limit` characters of the display form of `text` to `out`.
void fill_display(const char* text, size_t len, char* out, size_t limit);

// A message as the dialogs show it, whole: control characters made visible
// as the panes show them (a tab expanded to the next multiple of 8 columns
// of its line, the others as "^" and a letter, a NUL byte as "^@"). Line
// feeds, where the message breaks into lines, and bytes of 128 and above
// stay as they are.
std::string visible_message(std::string_view text);

// Finding text in the panes: the latest search and the match it found,
// moving the view to show that match, and marking it where the panes draw.
#pragma once

#include "comparison.h"
#include "find.h"
#include "xheaders.h"

#include <optional>
#include <string>

class ComparisonView;
// Searches in `view` from now on, and marks the match over its panes.
void install_find_in_view(ComparisonView& view);

enum class FindDirection { next, previous };

struct FindRequest {
    std::string needle;
    bool ignore_case = false;
};

// What one search came to.
struct FindOutcome {
    std::optional<FindMatch> match;   // none: not found
    int line = 0;                     // the match's line in its own file, from 1
};

// Searches the comparison on display from the current position (just after
// or before the marked match while it is still where the user left it, else
// the top row of the panes), then shows the match with linesOfContext rows
// above it (fewer where the panes would not show the match then), scrolled
// sideways into sight, and marks it. Remembered as the
// latest search. Nothing moves when nothing is found.
FindOutcome find_in_view(const FindRequest& request, FindDirection direction);
// The latest search, if there was one.
const std::optional<FindRequest>& latest_find_request();
// The match marked in the panes, if any.
const std::optional<FindMatch>& marked_match();
// Drops the mark: a new comparison has no match yet.
void forget_found_match();

// The band of the marked match's row across its pane, on the screen (root
// coordinates), as far as the pane shows it; none while it is not on display.
std::optional<XRectangle> match_row_on_screen();

// The window title of a three-way comparison: how many of its conflicts
// still want a choice.
#pragma once

// Sets the title for the comparison on display and its choices; a two-way
// comparison's title is left as start-up made it.
void title_follow_choices();

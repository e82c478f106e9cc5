// Placeholder until this module is written.
#include "modal.h"
#include <cstdlib>

bool ask_question(Widget, const char*, const char*) { std::abort(); }

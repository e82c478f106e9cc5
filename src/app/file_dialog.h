// What the open dialogs and the save dialog share: the file selection
// dialog itself and reading the name chosen in it.
#pragma once

#include "xheaders.h"

#include <optional>
#include <string>

// The text of a compound string from a callback, or nothing when the
// toolkit cannot convert it.
std::optional<std::string> text_of(XmString value);
// The starting directory of a file dialog for `path`, or none to leave the
// toolkit's default.
XmString starting_directory(const char* path);
void set_selection_label(Widget box, const char* label);
void help_insensitive(Widget box);
// A file selection dialog that starts in the directory of `path`, stays up
// after a refused choice (under its error dialog), takes the busy cursor off
// its opener when it shows and goes away once dismissed.
Widget make_file_dialog(Widget parent, const char* name, const char* path, bool modal);

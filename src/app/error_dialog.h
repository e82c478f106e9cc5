// The error dialogs: one builder for every error the program reports in a
// dialog. Error dialogs never leave the screen: a message too large for it
// is shown in a scrolled text (`errortext`) inside the dialog. Until the main
// window has been realised, reports wait. Messages are shown whole: a NUL
// byte or another control character in them shows as the panes show it.
#pragma once

#include "xheaders.h"

#include <string>
#include <vector>

// A one-line error dialog: "subject: reason".
void error_dialog(Widget parent, const char* title, const char* subject, const char* reason);
// An error dialog of several lines, one below the other.
void error_dialog_lines(Widget parent, const char* title, const std::vector<std::string>& lines);
// An error dialog named `name`, not modal, whose message breaks at each line feed.
void error_text_dialog(Widget parent, const char* name, const std::string& text);
// Shows the reports that waited for the main window, above it.
void show_waiting_error_dialogs();

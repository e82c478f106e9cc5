// The find dialog (View → Find...): a text to look for, Find Next, Find
// Previous, Ignore Case and a status line; and the FindAgain action that F3
// and Shift+F3 run in the panes and in the dialog.
#pragma once

#include "xheaders.h"

#include <vector>

// Registers the FindAgain action and gives `panes` F3 and Shift+F3.
void install_find_keys(const std::vector<Widget>& panes);

// Shows the dialog (made on first use, then kept), with the keyboard in its
// text field. It is not modal: the panes go on answering while it is up.
void show_find_dialog(Widget parent);

// FindAgain(Next) / FindAgain(Previous): repeats the latest search forwards
// or backwards; before any search it opens the dialog.
void FindAgain(Widget widget, XEvent* event, String* params, Cardinal* count);

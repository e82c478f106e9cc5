// Text typed into the program's text fields, in the encoding of the panes.
// The program runs in the C locale, where a Motif text field takes typed
// characters as Latin-1 bytes and drops every one beyond Latin-1. In UTF-8
// mode the panes hold UTF-8, so the fields are made to take typed text in
// UTF-8 as well.
#pragma once

#include "xheaders.h"

#include <string>

// Whether the user's locale (LC_ALL, LC_CTYPE or LANG) has UTF-8 as its
// character set, as `utf8: auto` asks. Its character type stays in force
// when it has; otherwise the process stays in the C locale.
bool user_locale_is_utf8();

// Switches the character type of the process to a UTF-8 locale (the user's
// own where it is one, else C.UTF-8) for input and text fields made from
// now on; the rest of the locale stays C. Keeps the C locale, and says so
// in a toolkit warning, where neither the C library nor Xlib has one.
void take_typed_text_as_utf8();

// Where UTF-8 typed text is in force, makes a widget that shows typed text
// (a text field, a label that repeats it) draw it as characters: its font
// becomes a font set of the locale, of the fixed font Motif draws with by
// default. Elsewhere it stays as it is.
void draw_typed_text_as_characters(Widget widget);

// A text field's string in the encoding of the panes: as it is in byte
// mode, or in UTF-8 mode with a UTF-8 locale in force; else its Latin-1
// bytes as UTF-8.
std::string typed_text_for_panes(const char* field_text);

// The application resources, read once at start-up into one record.
#pragma once

#include "xheaders.h"

struct AppResources {
    String diff_command;
    String diff_args;
    Boolean drag_scroll;        // the Options menu starts from these three
    Boolean horz_scrollbar;
    Boolean overview;
    int lines_of_context;
    int app_defaults_version;
    Boolean quit_if_same;
    Boolean debug;
    String filename;            // shown for standard input
    Boolean allow_empty;        // empty files and the null device are empty sides
    String output_file;         // the merged file the caller named, or null
    String utf8_setting;        // the utf8 resource as given: true, false or auto
    Boolean utf8;               // files are UTF-8 text, shown as characters (settled at start-up)
    String face_name;           // an Xft face for the panes; empty: the core font
    String face_size;           // its size in points; empty: fontconfig's choice
    Boolean inline_highlight;   // the Options menu's changes within lines
    String current_frame;       // the current difference framed and marked: true, false or auto
    Pixel current_foreground;   // in this colour
    Boolean confirm_exit;       // leaving with unsaved choices asks first
    Boolean ask_for_files;      // fewer than two files: the open dialog asks for the rest
};
extern AppResources app_resources;

// A resource that is true, false or auto; auto decides at run time.
enum class Setting { off, on, automatic };
// What the utf8 resource asks for: UTF-8 text always, never, or (auto)
// where the locale's character set is UTF-8.
Setting utf8_setting();
// What the currentFrame resource asks for: the frame always, never, or
// (auto) once the user moves or chooses by keyboard or Find.
Setting current_frame_setting();

// Reads every application resource of `shell` into app_resources, with a
// warning for a value it cannot take.
void read_application_resources(Widget shell);

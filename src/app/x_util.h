// Window helpers shared by the dialogs and the main window.
#pragma once

#include "xheaders.h"

#include <string>

// Shows the watch cursor over the widget's window and repaints what is pending.
void busy_cursor_on(Widget widget);
// Removes it again; one call ends any number of busy_cursor_on calls.
void busy_cursor_off(Widget widget);
// The nearest window-manager shell at or above the widget, or null.
Widget find_wm_shell(Widget widget);
// Keeps keyboard traversal off the sashes of a paned window.
void sashes_no_traversal(Widget paned);
// Calls `proc` with `data` when the window manager asks to close the shell
// (the WM_DELETE_WINDOW protocol).
void on_window_close(Widget shell, XtCallbackProc proc, XtPointer data);
// Destroys a dialog's shell soon after it is popped down, for dialogs that
// are made anew for every use and not kept.
void destroy_when_dismissed(Widget shell);


// Takes the busy cursor off `opener` when `shell` pops up: the dialog that
// an action opened is there, and the wait is over.
void busy_off_when_shown(Widget shell, Widget opener);

// A compound string released when it goes out of scope.
class CompoundString {
public:
    explicit CompoundString(XmString s = nullptr) : s_(s) {}
    CompoundString(const CompoundString&) = delete;
    CompoundString& operator=(const CompoundString&) = delete;
    ~CompoundString() {
        if (s_) XmStringFree(s_);
    }
    XmString xm() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    XmString s_;
};

// A compound string of the text as it is, in the default font.
XmString plain_compound(const std::string& text);


// The width a widget would like to have.
Dimension preferred_width(Widget widget);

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

// Makes the form dialog of a help window (`name` under `parent`), with the
// given window-manager close behaviour and the busy cursor over `parent`
// taken away when it shows, and the paned window `pane` filling it (managed
// or not). Returns the pane; its form is its parent.
Widget make_help_window(Widget parent, const char* name, unsigned char delete_response,
                        bool pane_managed);

// Adds the button row under the content of a help window's paned window: a
// form `form2a` divided into `cells`, with the push button `OK` in its middle
// cell calling `activate`. The row keeps exactly the button's height, and the
// pane's sashes are kept out of keyboard traversal.
Widget add_ok_row(Widget pane, int cells, XtCallbackProc activate);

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


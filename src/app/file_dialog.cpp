// Every dialog here is made anew for each use and destroyed when it goes, so
// no widget of an earlier use can be reached by a later one. Dialogs are
// closed by popping them down; they are destroyed once the event that closed
// them has been handled, as the toolkit code that called us may still use
// their widgets until then.
#include "file_dialog.h"

#include "app_shell.h"
#include "paths.h"
#include "x_util.h"

#include <cstring>

std::optional<std::string> text_of(XmString value) {
    char* text = nullptr;
    if (!value || !XmStringGetLtoR(value, xt_text(XmFONTLIST_DEFAULT_TAG), &text) || !text)
        return std::nullopt;
    std::string result(text);
    XtFree(text);
    return result;
}

XmString starting_directory(const char* path) {
    std::optional<std::string> dir = directory_of(path);
    return dir ? plain_compound(*dir) : nullptr;
}

void set_selection_label(Widget box, const char* label) {
    XtVaSetValues(XmFileSelectionBoxGetChild(box, XmDIALOG_SELECTION_LABEL), XtVaTypedArg,
                  XmNlabelString, XmRString, label, static_cast<int>(std::strlen(label) + 1),
                  nullptr);
}

void help_insensitive(Widget box) {
    XtSetSensitive(XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON), False);
}

Widget make_file_dialog(Widget parent, const char* name, const char* path, bool modal) {
    CompoundString dir(starting_directory(path));
    Arg args[4];
    Cardinal n = 0;
    if (modal) {
        XtSetArg(args[n], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        ++n;
    }
    XtSetArg(args[n], XmNdeleteResponse, XmDO_NOTHING);
    ++n;
    XtSetArg(args[n], XmNautoUnmanage, False);
    ++n;
    if (dir) {
        XtSetArg(args[n], XmNdirectory, dir.xm());
        ++n;
    }
    Widget dialog = XmCreateFileSelectionDialog(parent, const_cast<char*>(name), args, n);
    Widget shell = XtParent(dialog);
    busy_off_when_shown(shell, parent);
    destroy_when_dismissed(shell);
    help_insensitive(dialog);
    return dialog;
}


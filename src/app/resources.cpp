#include "resources.h"

#include "app_shell.h"

#include <cstddef>
#include <initializer_list>
#include <strings.h>

AppResources app_resources;

namespace {

XtPointer default_text(const char* text) { return const_cast<char*>(text); }

#define PARLOX_RESOURCE(name, cls, type, field, default_value)                                  \
    {xt_text(name), xt_text(cls), xt_text(type), sizeof(AppResources::field),                 \
     offsetof(AppResources, field), xt_text(XtRString), default_text(default_value)}

XtResource resource_table[] = {
    PARLOX_RESOURCE("diffCommand", "DiffCommand", XtRString, diff_command, "diff"),
    PARLOX_RESOURCE("diffArgs", "DiffArgs", XtRString, diff_args, ""),
    PARLOX_RESOURCE("dragScroll", "DragScroll", XtRBoolean, drag_scroll, "true"),
    PARLOX_RESOURCE("horzScrollbar", "HorzScrollbar", XtRBoolean, horz_scrollbar, "true"),
    PARLOX_RESOURCE("linesOfContext", "LinesOfContext", XtRInt, lines_of_context, "3"),
    PARLOX_RESOURCE("overview", "Overview", XtRBoolean, overview, "true"),
    PARLOX_RESOURCE("appDefaultsVersion", "AppDefaultsVersion", XtRInt, app_defaults_version,
                    "0"),
    PARLOX_RESOURCE("quitIfSame", "QuitIfSame", XtRBoolean, quit_if_same, "false"),
    PARLOX_RESOURCE("debug", "Debug", XtRBoolean, debug, "false"),
    PARLOX_RESOURCE("filename", "Filename", XtRString, filename, ""),
    PARLOX_RESOURCE("allowEmpty", "AllowEmpty", XtRBoolean, allow_empty, "false"),
    PARLOX_RESOURCE("outputFile", "OutputFile", XtRString, output_file, nullptr),
    PARLOX_RESOURCE("utf8", "Utf8", XtRString, utf8_setting, "auto"),
    PARLOX_RESOURCE("faceName", "FaceName", XtRString, face_name, ""),
    PARLOX_RESOURCE("faceSize", "FaceSize", XtRString, face_size, ""),
    PARLOX_RESOURCE("inlineHighlight", "InlineHighlight", XtRBoolean, inline_highlight, "false"),
    PARLOX_RESOURCE("currentFrame", "CurrentFrame", XtRBoolean, current_frame, "false"),
    PARLOX_RESOURCE("currentForeground", "CurrentForeground", XtRPixel, current_foreground,
                    "black"),
    PARLOX_RESOURCE("confirmExit", "ConfirmExit", XtRBoolean, confirm_exit, "false"),
};

#undef PARLOX_RESOURCE

// The words the toolkit takes for a Boolean, in any case.
bool is_one_of(const char* word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (strcasecmp(word, w) == 0) return true;
    return false;
}

}  // namespace

Utf8Setting utf8_setting() {
    const char* word = app_resources.utf8_setting ? app_resources.utf8_setting : "auto";
    if (is_one_of(word, {"true", "yes", "on", "1"})) return Utf8Setting::on;
    if (is_one_of(word, {"false", "no", "off", "0"})) return Utf8Setting::off;
    return Utf8Setting::by_locale;
}

void read_application_resources(Widget shell) {
    XtGetApplicationResources(shell, &app_resources, resource_table, XtNumber(resource_table),
                              nullptr, 0);
    if (app_resources.lines_of_context < 0) {
        app_resources.lines_of_context = 0;
        XtAppWarning(XtWidgetToApplicationContext(shell),
                     xt_text("Illegal value specified for \"linesOfContext\" resource"));
    }
    if (app_resources.utf8_setting && utf8_setting() == Utf8Setting::by_locale &&
        strcasecmp(app_resources.utf8_setting, "auto") != 0)
        XtAppWarning(XtWidgetToApplicationContext(shell),
                     xt_text("Illegal value specified for \"utf8\" resource: auto is used"));
}

/*
 * Fills one global record from the toolkit's resource database, through a table that ties each
 * resource to a field by offset and size and gives its default as text. Settings that may be true,
 * false or auto stay strings in the record and are turned into a three-way value each time they
 * are asked for. The read has to come before those questions: until then the strings are null and
 * count as automatic.
 */
#include "resources.h"

#include "app_shell.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <strings.h>

AppResources app_resources;

namespace {

// The cast only fits the toolkit's untyped, non-const pointer; the literal must not be written
// through it.
XtPointer default_text(const char* text) { return const_cast<char*>(text); }

// The resource type must agree with the field's C type, because the toolkit stores a value of that
// type at the offset. Taking size and offset from the field lets the record be reordered without
// touching the table.
#define PARLOX_RESOURCE(name, cls, type, field, default_value)                                  \
    {xt_text(name), xt_text(cls), xt_text(type), sizeof(AppResources::field),                 \
     offsetof(AppResources, field), xt_text(XtRString), default_text(default_value)}

// Defaults are text, so the toolkit converts "3" to an int and "black" to a pixel. The null
// default of outputFile stays a null pointer, distinct from an empty string.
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
    PARLOX_RESOURCE("currentFrame", "CurrentFrame", XtRString, current_frame, "auto"),
    PARLOX_RESOURCE("currentForeground", "CurrentForeground", XtRPixel, current_foreground,
                    "black"),
    PARLOX_RESOURCE("confirmExit", "ConfirmExit", XtRBoolean, confirm_exit, "false"),
    PARLOX_RESOURCE("askForFiles", "AskForFiles", XtRBoolean, ask_for_files, "false"),
};

#undef PARLOX_RESOURCE

// The words the toolkit takes for a Boolean, in any case.
bool is_one_of(const char* word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (strcasecmp(word, w) == 0) return true;
    return false;
}

// The toolkit's Boolean words, and auto for anything else.
Setting setting_of(const char* word) {
    if (!word) return Setting::automatic;
    if (is_one_of(word, {"true", "yes", "on", "1"})) return Setting::on;
    if (is_one_of(word, {"false", "no", "off", "0"})) return Setting::off;
    return Setting::automatic;
}

void warn_unless_setting(Widget shell, const char* name, const char* word) {
    // An unknown word and a plain auto both come out as automatic, so the word itself has to be
    // compared: "maybe" warns, "AUTO" does not.
    if (!word || setting_of(word) != Setting::automatic || strcasecmp(word, "auto") == 0) return;
    const std::string text =
        std::string("Illegal value specified for \"") + name + "\" resource: auto is used";
    XtAppWarning(XtWidgetToApplicationContext(shell), const_cast<char*>(text.c_str()));
}

}  // namespace

Setting utf8_setting() {
    return setting_of(app_resources.utf8_setting);
}

Setting current_frame_setting() {
    return setting_of(app_resources.current_frame);
}

void read_application_resources(Widget shell) {
    XtGetApplicationResources(shell, &app_resources, resource_table, XtNumber(resource_table),
                              nullptr, 0);
    // A negative count such as -1 becomes 0, so the record holds none on return.
    if (app_resources.lines_of_context < 0) {
        app_resources.lines_of_context = 0;
        XtAppWarning(XtWidgetToApplicationContext(shell),
                     xt_text("Illegal value specified for \"linesOfContext\" resource"));
    }
    warn_unless_setting(shell, "utf8", app_resources.utf8_setting);
    warn_unless_setting(shell, "currentFrame", app_resources.current_frame);
}

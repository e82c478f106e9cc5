// Typed text in the panes' encoding. Motif's text field reads keys through
// the input method of the locale in force when the field is made, and hands
// its string over in that locale's encoding; a UTF-8 locale gives every key
// whose symbol has a Unicode character, beyond Latin-1 too.
#include "typed_text.h"

#include "app_shell.h"
#include "resources.h"
#include "utf8.h"
#include "x_util.h"
#include "xheaders.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace {

bool utf8_locale_in_force() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 && XSupportsLocale();
}

}  // namespace

bool user_locale_is_utf8() {
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    std::setlocale(LC_CTYPE, "C");
    return false;
}

void take_typed_text_as_utf8() {
    if (std::setlocale(LC_CTYPE, "") && utf8_locale_in_force()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && utf8_locale_in_force()) return;
    std::setlocale(LC_CTYPE, "C");
    XtAppWarning(app_context, const_cast<char*>("no UTF-8 locale: only Latin-1 characters can be typed"));
}

void draw_typed_text_as_characters(Widget widget) {
    if (!app_resources.utf8 || !utf8_locale_in_force()) return;
    // Made once and kept for the run: the widgets' render tables refer to it.
    // Character sets the fixed font lacks (those of CJK encodings) draw as
    // its default character, so they go unmentioned.
    static const XFontSet fixed_set = [display = XtDisplay(widget)] {
        char** missing = nullptr;
        int missing_count = 0;
        char* default_string = nullptr;
        XFontSet set = XCreateFontSet(display, "-misc-fixed-medium-r-semicondensed--13-*", &missing,
                                      &missing_count, &default_string);
        if (missing) XFreeStringList(missing);
        return set;
    }();
    if (!fixed_set) return;
    Arg args[2];
    XtSetArg(args[0], XmNfontType, XmFONT_IS_FONTSET);
    XtSetArg(args[1], XmNfont, fixed_set);
    XmRendition rendition = XmRenditionCreate(widget, xt_text(XmFONTLIST_DEFAULT_TAG), args, 2);
    XmRenderTable table = XmRenderTableAddRenditions(nullptr, &rendition, 1, XmMERGE_REPLACE);
    XtVaSetValues(widget, XmNrenderTable, table, nullptr);
    XmRenderTableFree(table);
    XmRenditionFree(rendition);
}

std::string typed_text_for_panes(const char* field_text) {
    const std::string text = field_text ? field_text : "";
    if (!app_resources.utf8 || utf8_locale_in_force()) return text;
    return latin1_to_utf8(text);
}

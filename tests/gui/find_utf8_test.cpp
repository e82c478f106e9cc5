// Find with -u8: text typed into the find field reaches the search as the
// UTF-8 the panes hold, for Latin-1 letters and for characters beyond
// Latin-1 alike. The keys are typed through the server, each character's
// key symbol put on a spare key code first, as a keyboard layout has it.
#include "find_support.h"

#include "menus.h"
#include "typed_text.h"

#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace find_test;

// Rows of both files (the same lines, so each match is reported on the left),
// with a changed line at the end.
const char* const lines[] = {
    "plain line",
    ("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln"),      // Grüße aus Köln
    "caf\xC3\xA9 au lait",                          // café au lait
    "the B\xC3\xA4r",                               // the Bär
    "the \xCE\xA9mega line",                        // the Ωmega line
    "arrow \xE2\x86\x92 here",                      // arrow → here
};

std::string file(bool right) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text + (right ? "the right end\n" : "the left end\n");
}

// A key code with no key symbol on it, for symbols the keyboard lacks.
KeyCode spare_key_code(Display* display) {
    int lowest = 0, highest = 0, per_code = 0;
    XDisplayKeycodes(display, &lowest, &highest);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(lowest), highest - lowest + 1, &per_code);
    KeyCode spare = 0;
    for (int code = highest; code >= lowest && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < per_code; ++i)
            if (map[(code - lowest) * per_code + i] != NoSymbol) empty = false;
        if (empty) spare = static_cast<KeyCode>(code);
    }
    XFree(map);
    return spare;
}

// Types one key symbol into the dialog's field through the server.
void type_symbol(Widget field, KeySym symbol) {
    Display* display = XtDisplay(field);
    static const KeyCode spare = spare_key_code(display);
    ASSERT_NE(spare, 0) << "a spare key code";
    // Twice, shifted and not: a lone capital letter would be taken as the
    // shifted half of its small letter.
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(display, spare, 2, symbols, 1);
    XSync(display, False);
    harness::settle();   // the program learns the new mapping before the key comes
    XSetInputFocus(display, XtWindow(find_shell()), RevertToParent, CurrentTime);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, XtWindow(field), DefaultRootWindow(display), 5, 5, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeKeyEvent(display, spare, True, CurrentTime);
    XTestFakeKeyEvent(display, spare, False, CurrentTime);
    XSync(display, False);
    harness::settle();
}

class FindUtf8 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        view_test::ensure_started({"-u8", "-xrm", "*linesOfContext: 0"});
        XtVaSetValues(toplevel, XmNwidth, 800, XmNheight, 400, nullptr);
        harness::settle();
    }
    void SetUp() override {
        harness::load_pair(file(false), file(true));
        view_menu_cb(nullptr, reinterpret_cast<XtPointer>(static_cast<intptr_t>(ViewItem::find)), nullptr);
        harness::settle();
        ASSERT_NE(find_shell(), nullptr);
        // Beside the main window, away from the panes.
        XtVaSetValues(find_shell(), XmNx, 850, XmNy, 0, nullptr);
        harness::settle();
    }
};

TEST_F(FindUtf8, TypedCharactersAreFoundAsTheUtf8ThePanesHold) {
    struct Case {
        const char* what;
        std::vector<KeySym> keys;
        const char* utf8;       // the text typed, as the panes hold it
        int row;
        int begin;              // byte offset in the row
    } cases[] = {
        {"u and s with diaeresis and sharp s", {XK_udiaeresis, XK_ssharp}, "\xC3\xBC\xC3\x9F", 1, 2},
        {"e acute", {XK_a, XK_f, XK_eacute}, "af\xC3\xA9", 2, 1},
        {"a umlaut", {XK_B, XK_adiaeresis, XK_r}, "B\xC3\xA4r", 3, 4},
        {"Greek capital omega, beyond Latin-1", {XK_space, XK_Greek_OMEGA, XK_m}, " \xCE\xA9m", 4, 3},
        {"a Unicode key symbol: rightwards arrow", {XK_space, 0x1002192, XK_space}, " \xE2\x86\x92 ", 5, 5},
    };
    Widget field = dialog_part("find_text");
    ASSERT_NE(field, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmTextFieldSetString(field, const_cast<char*>(""));
        // Into the field as a user gets there: a click in it.
        XSetInputFocus(XtDisplay(field), XtWindow(find_shell()), RevertToParent, CurrentTime);
        harness::click(field, 5, harness::height_of(field) / 2);
        for (KeySym key : c.keys) type_symbol(field, key);
        char* typed = XmTextFieldGetString(field);
        EXPECT_EQ(typed_text_for_panes(typed), c.utf8) << "what the field holds, for the search";
        XtFree(typed);
        view_test::move_bar(main_widgets().sb, 0);
        harness::settle();
        click_part("find_next");
        EXPECT_EQ(status(), "Found on line " + std::to_string(c.row + 1) + " of the left file");
        ASSERT_TRUE(marked_match());
        EXPECT_EQ(marked_match()->row, c.row);
        EXPECT_EQ(marked_match()->side, LEFT);
        EXPECT_EQ(marked_match()->begin, c.begin);
        EXPECT_EQ(marked_match()->end, c.begin + static_cast<int>(std::string(c.utf8).size()));
        const MarkSeen seen = mark_at(*marked_match());
        EXPECT_TRUE(seen.frame_over_match) << "framed";
        EXPECT_TRUE(seen.background_beyond);
    }
}

}  // namespace

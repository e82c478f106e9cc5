// UTF-8 files end to end: refused as today without -u8, shown with it, and
// saved byte for byte whichever side is chosen.
#include "support.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using e2e::Program;

// More than 1024 bytes of valid UTF-8 first, so that the invalid bytes
// further down do not refuse the file; then the mixed lines of the fixtures.
std::string utf8_text(const char* fixture) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "\xCE\xBA\xCE\xBF\xCE\xB9\xCE\xBD\xCF\x8C line " + std::to_string(i) + " \xE4\xB8\xAD\n";
    return text + e2e::read_file(std::string(FIXTURES_DIR) + "/" + fixture);
}

// Picks "Choose Left/Right Side Everywhere" from the Select menu: the File
// menu posted, then two menus to the right.
void choose_everywhere(Window main, const std::string& mnemonic) {
    e2e::focus(main);
    ASSERT_TRUE(e2e::post_menu(main, 20)) << "the File menu";
    e2e::walk_menus_right(2);
    e2e::xdotool({"key", mnemonic});
    e2e::wait_until([] { return !e2e::menu_posted(); }, "the Select menu goes after its item");
}

TEST(Utf8, RefusedWithoutUtf8ModeAndShownWithIt) {
    e2e::prepare();
    const std::string left = e2e::write_file("u8-left.txt", utf8_text("utf8_left.txt"));
    const std::string right = e2e::write_file("u8-right.txt", utf8_text("utf8_right.txt"));
    {
        Program program({left, right});
        EXPECT_NE(e2e::wait_for_window("Parlox Error"), 0u) << "not a text file";
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 2);
    }
    {
        Program program({"-u8", left, right});
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        EXPECT_EQ(e2e::drawn_panes(main).size(), 2u) << "the pair is drawn";
        EXPECT_FALSE(e2e::window_shown("Parlox Error"));
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 1);
        EXPECT_EQ(program.errors(), "");
    }
}

// The locale a run starts in: LANG alone, as a desktop session sets it.
void use_lang(const char* lang) {
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
}

// The height of the error dialog a refused pair brings up: one more line
// when the refusal says that -u8 shows the file.
int refusal_height(const std::string& left, const std::string& right) {
    Program program({left, right});
    const Window dialog = e2e::wait_for_window("Parlox Error");
    XWindowAttributes attributes{};
    if (dialog) XGetWindowAttributes(e2e::display(), dialog, &attributes);
    Window main = e2e::wait_for_window("Parlox");
    if (main) e2e::close_window(main);
    EXPECT_EQ(program.wait(), 2) << "no files";
    return attributes.height;
}

// By default UTF-8 text is taken as such where the locale's character set
// is UTF-8, as a terminal does; under LANG=C it is refused as before, with
// a line saying that -u8 shows it, which a Latin-1 file does not get.
TEST(Utf8, ByDefaultTakenInAUtf8LocaleAndRefusedWithAHintInTheCLocale) {
    e2e::prepare();
    const std::string left = e2e::write_file("lc-left.txt", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\nsame\n");
    const std::string right = e2e::write_file("lc-right.txt", "Gruesse aus Koeln\nsame\n");
    const std::string latin1 = e2e::write_file("lc-latin.txt", "Gr\xFC\xDF" "e aus K\xF6ln\nsame\n");
    {
        SCOPED_TRACE("LANG=C.UTF-8");
        use_lang("C.UTF-8");
        Program program({left, right});
        Window main = e2e::wait_for_window("Parlox");
        ASSERT_NE(main, 0u);
        EXPECT_EQ(e2e::drawn_panes(main).size(), 2u) << "the pair is drawn";
        EXPECT_FALSE(e2e::window_shown("Parlox Error"));
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 1) << "compared: they differ";
        EXPECT_EQ(program.errors(), "");
    }
    SCOPED_TRACE("LANG=C");
    use_lang("C");
    const int with_hint = refusal_height(left, right);
    const int without_hint = refusal_height(latin1, right);
    ASSERT_GT(without_hint, 0);
    EXPECT_GT(with_hint, without_hint) << "a line more says that -u8 shows the file";
}

// A line of 70,000 zero-width characters over one letter, in the first row:
// the program starts, draws both panes and ends normally, in the core font
// and in a face alike.
TEST(Utf8, ALineOfManyZeroWidthCharactersIsShownAtStartUp) {
    e2e::prepare();
    const struct {
        const char* what;
        const char* mark;
    } marks[] = {{"zero-width spaces", "\xE2\x80\x8B"}, {"combining acute accents", "\xCC\x81"}};
    for (const auto& m : marks) {
        std::string line = "x";
        for (int i = 0; i < 70000; ++i) line += m.mark;
        const std::string left = e2e::write_file("marks-left.txt", line + " tail\nsame\n");
        const std::string right = e2e::write_file("marks-right.txt", "x tail\nsame\n");
        for (const std::vector<std::string>& font :
             {std::vector<std::string>{}, std::vector<std::string>{"-fa", "DejaVu Sans Mono"}}) {
            SCOPED_TRACE(std::string(m.what) + (font.empty() ? ", core font" : ", a face"));
            std::vector<std::string> args = {"-u8"};
            args.insert(args.end(), font.begin(), font.end());
            args.insert(args.end(), {left, right});
            Program program(args);
            Window main = e2e::wait_for_window("Parlox");
            ASSERT_NE(main, 0u);
            EXPECT_EQ(e2e::drawn_panes(main).size(), 2u) << "the pair is drawn";
            e2e::close_window(main);
            EXPECT_EQ(program.wait(), 1);
            EXPECT_EQ(program.errors(), "");
        }
    }
}

TEST(Utf8, EitherSideSavedIsItsFileByteForByte) {
    e2e::prepare();
    const std::string left_text = utf8_text("utf8_left.txt"), right_text = utf8_text("utf8_right.txt");
    const std::string left = e2e::write_file("save-left.txt", left_text);
    const std::string right = e2e::write_file("save-right.txt", right_text);
    for (const auto& [mnemonic, expected] : {std::pair{"l", left_text}, std::pair{"r", right_text}}) {
        SCOPED_TRACE(std::string("side ") + mnemonic);
        const std::string out = e2e::temp_dir() + "/merged-" + mnemonic + ".txt";
        Program program({"-u8", "-out", out, left, right});
        Window main = e2e::wait_for_window("Parlox: merging into " + out);
        ASSERT_NE(main, 0u);
        std::vector<e2e::Child> two = e2e::drawn_panes(main);
        ASSERT_EQ(two.size(), 2u);
        choose_everywhere(main, mnemonic);
        e2e::focus(main);
        e2e::xdotool({"mousemove", "--window", std::to_string(two[0].window), "40", "100"});
        e2e::xdotool({"key", "ctrl+s"});
        const std::string& wanted = expected;   // a lambda takes no structured binding
        e2e::wait_until([&] { return e2e::read_file(out) == wanted; },
                        "the merged file is the " + std::string(mnemonic) + " file");
        EXPECT_FALSE(e2e::window_shown("Save Error"));
        e2e::close_window(main);
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.errors(), "");
    }
}

}  // namespace

// utf8: auto, the default: a file of valid UTF-8 text is compared in a
// locale whose character set is UTF-8; elsewhere, and with utf8: false, it
// is refused as before, and the refusal says that -u8 shows it.
#include "dialogs_support.h"
#include "harness.h"

#include <cstdlib>
#include <string>

namespace {

const std::string utf8_bytes = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n";
const std::string latin1_bytes = "Gr\xFC\xDF" "e aus K\xF6ln\n";

struct Case {
    const char* what;
    const char* locale;           // LC_ALL for the run
    std::vector<std::string> options;
    const std::string* bytes;     // the left file's text
    bool utf8_mode;               // the files are taken as UTF-8 text
    bool accepted;
    bool hint;                    // the refusal says that -u8 shows it
};

const Case cases[] = {
    {"UTF-8 text in a UTF-8 locale", "C.UTF-8", {}, &utf8_bytes, true, true, false},
    {"UTF-8 text in the C locale", "C", {}, &utf8_bytes, false, false, true},
    {"UTF-8 text with utf8: false", "C.UTF-8", {"-xrm", "*utf8: false"}, &utf8_bytes, false, false, true},
    {"UTF-8 text with -u8 in the C locale", "C", {"-u8"}, &utf8_bytes, true, true, false},
    {"Latin-1 text in a UTF-8 locale", "C.UTF-8", {}, &latin1_bytes, true, false, false},
    {"Latin-1 text in the C locale", "C", {}, &latin1_bytes, false, false, false},
};

void run(const Case& c) {
    SCOPED_TRACE(c.what);
    harness::start_display();
    setenv("LC_ALL", c.locale, 1);
    const std::string left = harness::write_file("by-locale-left", *c.bytes + "same\n");
    const std::string right = harness::write_file("by-locale-right", "same\n");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {left, right});
    harness::start_parlox(args);
    harness::settle();

    EXPECT_EQ(session().no_files, !c.accepted);
    EXPECT_EQ(app_resources.utf8 != False, c.utf8_mode);
    Widget shell = harness::find_dialog("Parlox Error");
    if (c.accepted) {
        EXPECT_EQ(shell, nullptr);
        EXPECT_EQ(session().diff->status, 1);
        return;
    }
    ASSERT_NE(shell, nullptr);
    std::string expected = left + ": file is not a text file";
    if (c.hint) expected += "\nIt is UTF-8 text, which parlox shows with -u8.";
    EXPECT_EQ(dialogs::error_message_of(dialogs::dialog_box(shell)), expected);
}

// One case a process: the locale is taken once, at start-up.
TEST(Utf8ByLocale, Utf8InAUtf8Locale) { run(cases[0]); }
TEST(Utf8ByLocale, Utf8InTheCLocaleIsRefusedWithTheHint) { run(cases[1]); }
TEST(Utf8ByLocale, Utf8WithUtf8FalseIsRefusedWithTheHint) { run(cases[2]); }
TEST(Utf8ByLocale, Utf8WithU8InTheCLocale) { run(cases[3]); }
TEST(Utf8ByLocale, Latin1InAUtf8LocaleIsRefusedWithoutTheHint) { run(cases[4]); }
TEST(Utf8ByLocale, Latin1InTheCLocaleIsRefusedWithoutTheHint) { run(cases[5]); }

}  // namespace

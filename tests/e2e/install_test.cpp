// The installed program under a fresh prefix: it finds its defaults file by
// itself and shows its own manual page from the Help menu.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using e2e::Program;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The desktop entry passes the desktop-file-utils check without a word, takes
// files, and folders for a folder comparison, and names the installed icon.
void expect_valid_desktop_entry(const std::string& path) {
    int status = -1;
    const std::string output =
        e2e::shell("desktop-file-validate " + e2e::shell_quoted(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "");
    const std::string entry = e2e::read_file(path);
    for (const char* line : {"\nExec=parlox -ask -u8 -fa monospace %F\n", "\nIcon=parlox\n", "\nMimeType=text/plain;", ";inode/directory;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

TEST(Install, InstalledProgramShowsItsManualPageFromTheHelpMenu) {
    e2e::prepare();
    const std::string prefix = e2e::temp_dir() + "/prefix";
    const std::string install = std::string("'") + CMAKE_COMMAND_PATH + "' --install '" +
                                PARLOX_BUILD_DIR + "' --prefix '" + prefix + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    for (const char* file : {"/bin/parlox", "/share/X11/app-defaults/Parlox",
                             "/share/man/man1/parlox.1", "/share/applications/parlox.desktop",
                             "/share/icons/hicolor/scalable/apps/parlox.svg",
                             "/share/icons/hicolor/48x48/apps/parlox.xpm"})
        EXPECT_TRUE(exists(prefix + file)) << file;
    expect_valid_desktop_entry(prefix + "/share/applications/parlox.desktop");

    // Nothing points the program at the source tree: it must find its own files,
    // and man finds the page through the program's folder on PATH.
    unsetenv("XUSERFILESEARCHPATH");
    unsetenv("MANPATH");
    setenv("PATH", (prefix + "/bin:" + std::getenv("PATH")).c_str(), 1);

    std::string a = e2e::write_file("man-a", "1\n");
    Program program({a, a}, "", prefix + "/bin/parlox");
    Window main = e2e::wait_for_window("Parlox");
    ASSERT_NE(main, 0u);
    EXPECT_FALSE(e2e::window_shown("No Application Defaults"));

    // The Help menu sits at the right end of the menu bar; M picks the manual page.
    XWindowAttributes size;
    ASSERT_TRUE(XGetWindowAttributes(e2e::display(), main, &size));
    ASSERT_TRUE(e2e::post_menu(main, size.width - 25)) << "the Help menu";
    e2e::xdotool({"key", "m"});
    Window manual = e2e::wait_for_window("Parlox Manual Page");
    EXPECT_NE(manual, 0u);
    EXPECT_FALSE(e2e::window_shown("Parlox Manual Page Error"));

    e2e::close_window(main);
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace

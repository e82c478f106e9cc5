// The icon files for desktops hold exactly the program's own icon.
#include "icon.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Rows are padded to whole bytes and the lowest bit of a byte is its leftmost pixel. At a width of
// 50 a row takes 7 bytes, so pixel (10, 2) is bit 2 of byte 2 * 7 + 1 = 15.
bool bit_set(const std::vector<unsigned char>& bits, int x, int y) {
    const int bytes_per_row = (icon_width + 7) / 8;
    return bits[static_cast<size_t>(y * bytes_per_row + x / 8)] & (1u << (x % 8));
}

TEST(IconFiles, SvgDrawsEverySetBitOnce) {
    const std::string svg = icon_svg();
    EXPECT_NE(svg.find("viewBox=\"0 0 50 50\""), std::string::npos);
    std::smatch path;
    ASSERT_TRUE(std::regex_search(svg, path, std::regex(" d=\"([^\"]*)\"")));
    // Counts rather than flags, so that a pixel painted by two runs shows up as 2 and fails.
    std::vector<std::vector<int>> painted(icon_height, std::vector<int>(icon_width, 0));
    const std::string d = path[1];
    // A run is a closed rectangle one pixel high: "M3 4h5v1h-5z" paints pixels 3 to 7 of row 4.
    const std::regex run("M([0-9]+) ([0-9]+)h([0-9]+)v1h-([0-9]+)z");
    size_t covered = 0;
    for (std::sregex_iterator it(d.begin(), d.end(), run), end; it != end; ++it) {
        const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), length = std::stoi((*it)[3]);
        ASSERT_EQ(length, std::stoi((*it)[4]));
        // Checked before painted is indexed with these numbers.
        ASSERT_LT(y, icon_height);
        ASSERT_LE(x + length, icon_width);
        for (int i = 0; i < length; ++i) ++painted[static_cast<size_t>(y)][static_cast<size_t>(x + i)];
        // The iterator skips text that doesn't match, so the matched lengths add up to the whole
        // path only if there is nothing between the runs.
        covered += static_cast<size_t>(it->length());
    }
    EXPECT_EQ(covered, d.size()) << "nothing in the path but runs of pixels";
    const std::vector<unsigned char> bits = icon_bitmap_bits();
    for (int y = 0; y < icon_height; ++y)
        for (int x = 0; x < icon_width; ++x)
            EXPECT_EQ(painted[static_cast<size_t>(y)][static_cast<size_t>(x)], bit_set(bits, x, y) ? 1 : 0)
                << x << "," << y;
}

TEST(IconFiles, XpmIsTheIconWithoutItsBlankBorder) {
    const std::string xpm = icon_xpm("parlox");
    // Searching backwards from position 0 can match only at the very start.
    ASSERT_EQ(xpm.rfind("/* XPM */\nstatic char *parlox[] = {\n\"48 48 2 1\",\n", 0), 0u);
    std::vector<std::string> strings;
    const std::regex quoted("\"([^\"]*)\"");
    for (std::sregex_iterator it(xpm.begin(), xpm.end(), quoted), end; it != end; ++it)
        strings.push_back((*it)[1]);
    ASSERT_EQ(strings.size(), 3u + 48u);
    EXPECT_EQ(strings[1], "  c #FFFFFF");
    EXPECT_EQ(strings[2], "# c #000000");
    const std::vector<unsigned char> bits = icon_bitmap_bits();
    for (int y = 0; y < icon_height; ++y)
        for (int x = 0; x < icon_width; ++x) {
            const bool border = x == 0 || y == 0 || x == icon_width - 1 || y == icon_height - 1;
            // The XPM has no place for these pixels, and x - 1 would wrap around at x = 0.
            if (border) {
                EXPECT_FALSE(bit_set(bits, x, y)) << x << "," << y;
                continue;
            }
            // Three header strings come first, so bitmap row 1 is strings[3] and row 48 is
            // strings[50].
            const std::string& row = strings[static_cast<size_t>(3 + y - 1)];
            ASSERT_EQ(row.size(), 48u);
            EXPECT_EQ(row[static_cast<size_t>(x - 1)] == '#', bit_set(bits, x, y)) << x << "," << y;
        }
}

}  // namespace

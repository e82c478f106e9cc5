/*
 * Turns a picture drawn as rows of text into a packed bitmap with one bit per pixel. The drawing
 * is the only data: a '#' becomes a set bit, and any other character leaves the bit clear. It is
 * constant and the bitmap is built anew on each call, so the caller owns the result and calls do
 * not affect one another. The size comes from the constants in icon.h, and each row must hold at
 * least icon_width characters, since the loops index the strings without looking at their length.
 */
#include "icon.h"

namespace {

// Two pages of text side by side above the word "diff".
const char* const icon_rows[icon_height] = {
    "                                                  ",
    "                                                  ",
    "    ###################    ###################    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  ############## #    #  ############## #    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  ##########     #    #  ##########     #    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  ################ ## #  ############   #    ",
    "    #                 # ## #                 #    ",
    "    #                 # ## #                 #    ",
    "    #  ########       #    #  ################    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  ############   #    #  ############   #    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  ################    #  #########      #    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  #########      #    #  ################    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    #  #############  #    #  #############  #    ",
    "    #                 #    #                 #    ",
    "    #                 #    #                 #    ",
    "    ###################    ###################    ",
    "                                                  ",
    "                                                  ",
    "                                                  ",
    "                                                  ",
    "                                                  ",
    "                                                  ",
    "                ##        ###    ###              ",
    "                ##  ##   ##     ##                ",
    "                ##       ##     ##                ",
    "             #####  ##  #####  #####              ",
    "            ##  ##  ##   ##     ##                ",
    "            ##  ##  ##   ##     ##                ",
    "            ##  ##  ##   ##     ##                ",
    "            ##  ##  ##   ##     ##                ",
    "             #####  ##   ##     ##                ",
    "                                                  ",
    "                                                  ",
    "                                                  ",
    "                                                  ",};

}  // namespace

// Visits every pixel and sets the bits of the drawn ones. The first '#' is at x 4, y 2: it goes to
// byte 2 * 7 + 0 = 14 as bit 4, value 0x10.
std::vector<unsigned char> icon_bitmap_bits() {
    // Rounded up because each row starts on a byte of its own: 50 pixels need 7 bytes, of which
    // the last uses only two bits.
    const int bytes_per_row = (icon_width + 7) / 8;
    // The zero fill matters, as the loop only ever sets bits. Blank pixels and the six spare bits
    // at the end of each row keep this value.
    std::vector<unsigned char> bits(static_cast<std::size_t>(bytes_per_row) * icon_height, 0);
    for (int y = 0; y < icon_height; ++y)
        for (int x = 0; x < icon_width; ++x)
            if (icon_rows[y][x] == '#')
                bits[static_cast<std::size_t>(y) * bytes_per_row + x / 8] |=
                    static_cast<unsigned char>(1u << (x % 8));
    // Holds 7 * 50 = 350 bytes, rows from top to bottom with no header, so a user must take the
    // width and height from icon.h.
    return bits;
}

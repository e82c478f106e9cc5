/*
 * Produces one constant text drawing in three forms: a packed bitmap, an SVG document and an XPM
 * image. Each function reads the rows for itself and returns a new value, so they share nothing
 * that changes and can be called in any order. The bitmap and the SVG cover the full square, while
 * the XPM drops a border one pixel wide and therefore first checks that nothing is drawn there.
 * Rows must have at least icon_width characters, as they are indexed without a length check.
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

// Within a byte the leftmost pixel is the lowest bit. The top frame line starts at x 4 in row 2,
// so byte 14 has bits 4 to 7 set, which is 0xF0.
std::vector<unsigned char> icon_bitmap_bits() {
    // The division rounds up to 7 bytes, so no byte is shared by two rows.
    const int bytes_per_row = (icon_width + 7) / 8;
    std::vector<unsigned char> bits(static_cast<std::size_t>(bytes_per_row) * icon_height, 0);
    for (int y = 0; y < icon_height; ++y)
        for (int x = 0; x < icon_width; ++x)
            if (icon_rows[y][x] == '#')
                bits[static_cast<std::size_t>(y) * bytes_per_row + x / 8] |=
                    static_cast<unsigned char>(1u << (x % 8));
    return bits;
}

// Draws each horizontal run of '#' as one closed rectangle, one unit high, in a single path. This
// keeps the text far shorter than a square for every pixel.
std::string icon_svg() {
    std::string path;
    for (int y = 0; y < icon_height; ++y) {
        // There is no step here because the body moves `x` itself, by one over a blank or by a
        // whole run.
        for (int x = 0; x < icon_width;) {
            if (icon_rows[y][x] != '#') {
                ++x;
                continue;
            }
            int run = 0;
            while (x + run < icon_width && icon_rows[y][x + run] == '#') ++run;
            // The top frame line, 19 pixels from x 4 in row 2, becomes "M4 2h19v1h-19z". Each
            // piece starts with an absolute M, so the pieces can be joined without a separator.
            path += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(run) +
                    "v1h-" + std::to_string(run) + "z";
            x += run;
        }
    }
    // The same numbers serve as size and viewBox, so that one path unit is one pixel.
    const std::string w = std::to_string(icon_width), h = std::to_string(icon_height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n"
           "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n"
           "<path fill=\"#000000\" d=\"" + path + "\"/>\n"
           "</svg>\n";
}

// `name` is put in unchanged as the array's name, so it must be a C identifier for the result to
// be valid C.
std::string icon_xpm(const std::string& name) {
    constexpr int size = 48;
    constexpr int border = (icon_width - size) / 2;
    // Both the crop and the literal "48 48 2 1" header below count on a square picture and an even
    // margin. The header does not follow `size`, so the two must be changed together.
    static_assert(icon_width == icon_height && icon_width - size == 2 * border);
    // Looks at the first and last row and the first and last column, which is the whole border
    // only while `border` is 1.
    for (int i = 0; i < icon_width; ++i) {
        for (int edge : {0, icon_width - 1}) {
            if (icon_rows[edge][i] == '#' || icon_rows[i][edge] == '#') return "";
        }
    }
    std::string xpm = "/* XPM */\nstatic char *" + name + "[] = {\n\"48 48 2 1\",\n" +
                      "\"  c #FFFFFF\",\n\"# c #000000\",\n";
    for (int y = border; y < border + size; ++y) {
        // The drawing's own characters serve as the XPM pixel codes, space for white and '#' for
        // black. A third character in the rows would have no colour defined.
        xpm += "\"" + std::string(icon_rows[y] + border, size) + "\"";
        // Rows 1 to 48 are written, and only row 48 goes without a comma.
        xpm += y + 1 < border + size ? ",\n" : "\n";
    }
    return xpm + "};\n";
}

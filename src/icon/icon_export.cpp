// Writes the program's icon as the image files that desktops look for:
// parlox.svg and parlox.xpm in the folder given.
#include "icon.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string xpm = icon_xpm("parlox");
    if (xpm.empty()) {
        std::fprintf(stderr, "%s: the icon's outer border is not blank\n", argv[0]);
        return 1;
    }
    for (const auto& [name, text] : {std::pair{"/parlox.svg", icon_svg()}, std::pair{"/parlox.xpm", xpm}}) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s%s\n", argv[0], folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}

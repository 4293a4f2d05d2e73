// Writes the Auric style sheet to the file named on the command line, for the build
// to carry among the program's resources.
#include <cstdio>
#include <fstream>

#include "AuricStyleSheet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.qss\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << frametick::ui::qt::auricStyleSheet();
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

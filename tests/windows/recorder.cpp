// Stands in for the desktop's web browser while the window is tested: registered as
// the handler of https and http addresses, it appends each address it is asked to
// open, one per line, to the file named by FRAMETICK_LINK_RECORD.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* record = std::getenv("FRAMETICK_LINK_RECORD");
    if (!record || argc < 2) {
        std::fprintf(stderr, "link recorder: usage: FRAMETICK_LINK_RECORD=FILE recorder ADDRESS\n");
        return 2;
    }
    std::FILE* file = std::fopen(record, "ab");
    if (!file) return 1;
    std::fprintf(file, "%s\n", argv[1]);
    std::fclose(file);
    return 0;
}

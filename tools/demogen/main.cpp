// demogen OUTDIR: writes the demo scene (three .x models and their textures) under OUTDIR,
// laid out as the program expects relative to its working directory.
#include "Scene.h"

#include <cstdio>
#include <cstring>
#include <string>

static const char kUsage[] =
    "usage: demogen OUTDIR\n"
    "  Writes the demo scene under OUTDIR: Object/*.x and Object/Textures/*.bmp, as the program\n"
    "  expects them relative to its working directory.\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!demogen::writeScene(argv[1], &error)) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

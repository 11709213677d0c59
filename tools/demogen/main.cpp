// demogen OUTDIR: writes the demo scene (three .x models and their textures) under OUTDIR,
// laid out as the program expects relative to its working directory.
#include "Scene.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: demogen OUTDIR\n");
        return 2;
    }
    std::string error;
    if (!demogen::writeScene(argv[1], &error)) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

/*
 * Assembles the demo scene in memory as an ordered list of paths and bytes, then puts it on disk.
 * Meshes pass through writeXText and textures through encodeBmp24, so buildScene itself touches no
 * files. writeScene creates the folders, writes each entry and stops at the first failure, leaving
 * the earlier files in place.
 */
#include "Scene.h"

#include "Textures.h"
#include "XWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace demogen {

// The literal holds single backslashes; quoteXString doubles them again when the name goes into a
// mesh file.
std::string texturePath(const char* baseName) { return std::string("Object\\Textures\\") + baseName; }

std::vector<SceneFile> buildScene() {
    std::vector<SceneFile> files;
    auto addText = [&](const char* path, const Mesh& mesh) {
        std::string text = writeXText(mesh);
        files.push_back({path, std::vector<uint8_t>(text.begin(), text.end())});
    };
    addText("Object/QuillastrovenObject.x", buildTower());
    addText("Object/QuillastrovenObject_1.x", buildTree());
    addText("Object/QuillastrovenLand.x", buildLand());
    for (const TextureDef& t : textureDefs())
        files.push_back({std::string("Object/Textures/") + t.file, encodeBmp24(t.make(t.size))});
    return files;
}

bool writeScene(const std::string& outDir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Fail before the work if the folder cannot be made (a file in the way, no permission).
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        if (error) *error = "cannot create " + outDir + (ec ? ": " + ec.message() : "");
        return false;
    }
    for (const SceneFile& f : buildScene()) {
        fs::path p = fs::path(outDir) / f.path;
        fs::create_directories(p.parent_path(), ec);
        if (ec) {
            if (error) *error = "cannot create " + p.parent_path().string() + ": " + ec.message();
            return false;
        }
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        // Closing flushes the buffer, so a disk that fills up late still shows in the stream state
        // tested next.
        out.close();
        if (!out) {
            if (error) *error = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}

}  // namespace demogen

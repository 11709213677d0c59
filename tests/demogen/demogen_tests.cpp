// The demo scene as the program will meet it: files where it looks for them, textures it can
// find from the names in the materials, and geometry that suits the fixed camera and light.
#include "Scene.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace demogen;

namespace {

const char* const kModels[] = {"Object/QuillastrovenObject.x", "Object/QuillastrovenObject_1.x",
                               "Object/QuillastrovenLand.x"};

std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int runTool(const std::string& args) {
    std::string cmd = std::string("\"") + DEMOGEN_EXE + "\" " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every string inside TextureFilename { "..."; }, exactly as written in the file.
std::vector<std::string> textureNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find("TextureFilename", at)) != std::string::npos) {
        size_t open = text.find('"', at), close = text.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) break;
        names.push_back(text.substr(open + 1, close - open - 1));
        at = close;
    }
    return names;
}

// How our path resolver reads a name: any run of backslashes or slashes is one separator.
std::string toPosix(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool sep = c == '\\' || c == '/';
        if (sep && !out.empty() && out.back() == '/') continue;
        out += sep ? '/' : c;
    }
    return out;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class DemoScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/demogen_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(runTool(dir_.string()), 0);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static fs::path dir_;
};
fs::path DemoScene::dir_;

}  // namespace

TEST_F(DemoScene, ModelsAreTextXFilesWhereTheProgramLooks) {
    struct Case {
        const char* path;
        unsigned long minTriangles, maxTriangles;
    };
    const Case cases[] = {
        {kModels[0], 1500, 10000},
        {kModels[1], 1500, 10000},
        {kModels[2], 20000, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes = readFile(dir_ / c.path);
        ASSERT_GE(bytes.size(), 16u);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.substr(0, 16), "xof 0303txt 0032");
        // Our own layout: "Mesh name {", the vertex count, one line per vertex, the face
        // count, then one "3;a,b,c;" line per face.
        size_t at = text.find("Mesh ");
        ASSERT_NE(at, std::string::npos);
        at = text.find('\n', at) + 1;
        unsigned long vertices = std::strtoul(text.c_str() + at, nullptr, 10);
        for (unsigned long k = 0; k <= vertices && at != 0; ++k) at = text.find('\n', at) + 1;
        ASSERT_NE(at, 0u);
        unsigned long triangles = std::strtoul(text.c_str() + at, nullptr, 10);
        EXPECT_LE(vertices, 65535ul);  // loaded without D3DXMESH_32BIT: 16-bit indices
        EXPECT_GE(triangles, c.minTriangles);
        EXPECT_LE(triangles, c.maxTriangles);
        at = text.find('\n', at) + 1;
        EXPECT_EQ(text.compare(at, 4, "  3;"), 0);
    }
}

TEST_F(DemoScene, TexturesNamedByTheMaterialsExistAsPowerOfTwoBmps) {
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        std::vector<uint8_t> bytes = readFile(dir_ / model);
        std::vector<std::string> names = textureNames(std::string(bytes.begin(), bytes.end()));
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Written as exporters do: Windows separators, doubled inside the quotes.
            EXPECT_EQ(name.rfind("Object\\\\Textures\\\\", 0), 0u);
            std::vector<uint8_t> bmp = readFile(dir_ / toPosix(name));
            ASSERT_GE(bmp.size(), 54u);
            EXPECT_EQ(bmp[0], 'B');
            EXPECT_EQ(bmp[1], 'M');
            EXPECT_EQ(bmp[28], 24);  // bits per pixel
            uint32_t w = le32(bmp, 18), h = le32(bmp, 22);
            EXPECT_TRUE(w >= 64 && (w & (w - 1)) == 0) << w;
            EXPECT_EQ(w, h);
            EXPECT_EQ(bmp.size(), 54u + size_t(w) * h * 3);  // rows of a power of two need no padding
        }
    }
}

TEST_F(DemoScene, FilesAreTheSameBytesInEveryRun) {
    // The tool ran in its own process; this run happens here, after other work.
    for (const SceneFile& f : buildScene()) {
        SCOPED_TRACE(f.path);
        EXPECT_TRUE(readFile(dir_ / f.path) == f.bytes);
    }
}

TEST(DemoModels, MeshesAreConsistentAndFaceOutward) {
    struct Case {
        const char* name;
        Mesh mesh;
        size_t minFaces, maxFaces;
    };
    const Case cases[] = {
        {"tower", buildTower(), 1500, 10000},
        {"tree", buildTree(), 1500, 10000},
        {"land", buildLand(), 20000, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = c.mesh;
        EXPECT_GE(m.faces.size(), c.minFaces);
        EXPECT_LE(m.faces.size(), c.maxFaces);
        // The program loads without D3DXMESH_32BIT: 16-bit indices.
        EXPECT_LE(m.vertices.size(), 65535u);
        EXPECT_GE(m.materials.size(), 2u);
        std::vector<size_t> used(m.materials.size(), 0);
        size_t inward = 0;
        for (const Face& f : m.faces) {
            ASSERT_LT(f.a, m.vertices.size());
            ASSERT_LT(f.b, m.vertices.size());
            ASSERT_LT(f.c, m.vertices.size());
            ASSERT_LT(f.material, m.materials.size());
            ++used[f.material];
            const Vertex &a = m.vertices[f.a], &b = m.vertices[f.b], &cc = m.vertices[f.c];
            // Clockwise from the front is what survives the default culling; the stored
            // normals must agree, or the face is lit from behind or culled.
            Vec3 geometric = cross(b.pos - a.pos, cc.pos - a.pos);
            if (dot(geometric, a.normal + b.normal + cc.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0u);
        for (size_t k = 0; k < used.size(); ++k) EXPECT_GT(used[k], 0u) << m.materials[k].name;
        for (const Material& mat : m.materials) {
            EXPECT_FALSE(mat.texture.empty()) << mat.name;
            // Below white, so lighting (1.0 to 1.2 times diffuse) shows and the unlit first
            // frame is brighter.
            EXPECT_LE(std::fmax(mat.r, std::fmax(mat.g, mat.b)), 0.8f) << mat.name;
        }
        for (const Vertex& v : m.vertices) ASSERT_NEAR(length(v.normal), 1.0f, 1e-3f);
    }
}

TEST(DemoModels, ObjectsStayInsideTheCameraCircle) {
    for (const Mesh& m : {buildTower(), buildTree()}) {
        SCOPED_TRACE(m.name);
        float worst = 0;
        for (const Vertex& v : m.vertices) worst = std::fmax(worst, length(v.pos));
        EXPECT_LT(worst, kObjectRadiusLimit);
    }
}

TEST(DemoModels, LandStaysBelowTheCameraAndReachesPastTheLight) {
    const Mesh land = buildLand();
    // The camera circles at model radius 1, eye at model height 0.2 (world 1): the ground
    // anywhere near its path must stay below world y = 0.
    for (int k = 0; k < 720; ++k) {
        float a = 6.2831853f * float(k) / 720;
        for (float r : {0.9f, 1.0f, 1.1f}) EXPECT_LT(landHeight(r * std::cos(a), r * std::sin(a)), 0.0f);
    }
    for (const Vertex& v : land.vertices) {
        if (std::hypot(v.pos.x, v.pos.z) < 1.3f) {
            EXPECT_LT(v.pos.y, 0.0f);
        }
    }
    // Beyond 150 world units in every direction: the square's inscribed radius.
    float maxX = -1e9f, minX = 1e9f, maxZ = -1e9f, minZ = 1e9f;
    for (const Vertex& v : land.vertices) {
        maxX = std::fmax(maxX, v.pos.x);
        minX = std::fmin(minX, v.pos.x);
        maxZ = std::fmax(maxZ, v.pos.z);
        minZ = std::fmin(minZ, v.pos.z);
    }
    float minHalfSide = std::fmin(std::fmin(maxX, -minX), std::fmin(maxZ, -minZ));
    EXPECT_GT(minHalfSide * 5, 150.0f);
}

TEST(DemoTool, ReportsBadUse) {
    EXPECT_EQ(runTool(""), 2);
    // A regular file where the output folder should be.
    char tmpl[] = "/tmp/demogen_file_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(runTool(tmpl), 1);
    std::remove(tmpl);
}

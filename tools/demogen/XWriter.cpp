/*
 * Serialises a mesh as a text-format DirectX .x file. writeXText appends to one string: a frame
 * with an identity transform, then the mesh with its positions, faces, normals, texture
 * coordinates and materials. Faces and per-vertex data refer to each other by index, so the order
 * of the mesh's vectors is kept throughout.
 */
#include "XWriter.h"

#include <cmath>
#include <cstdio>

namespace demogen {

namespace {

// Fixed six decimals, and no "-0.000000": the files stay byte-identical and easy to diff.
void appendFloat(std::string& o, float v) {
    // A value such as -0.0000003 would round to zero but still print its minus sign.
    if (std::fabs(v) < 5e-7f) v = 0.0f;
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.6f", double(v));
    o.append(buf, size_t(n));
}

void appendUint(std::string& o, uint32_t v) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%u", v);
    o.append(buf, size_t(n));
}

// Used for positions and for normals, which share indices. Two faces come out as 3;0,1,2;, and
// 3;0,2,3;; where the comma separates entries and the second semicolon ends the array.
void appendFaces(std::string& o, const Mesh& m, const char* indent) {
    o += indent;
    appendUint(o, uint32_t(m.faces.size()));
    o += ";\n";
    for (size_t i = 0; i < m.faces.size(); ++i) {
        const Face& f = m.faces[i];
        o += indent;
        o += "3;";
        appendUint(o, f.a);
        o += ',';
        appendUint(o, f.b);
        o += ',';
        appendUint(o, f.c);
        o += i + 1 < m.faces.size() ? ";,\n" : ";;\n";
    }
}

}  // namespace

// Backslash starts an escape in the quoted string, so Object\Textures\wall.bmp is written as
// Object\\Textures\\wall.bmp.
std::string quoteXString(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '\\') o += '\\';
        o += c;
    }
    return o;
}

std::string writeXText(const Mesh& m) {
    std::string o;
    // A size estimate that spares repeated regrowth; the string still grows if the text is longer.
    o.reserve(m.vertices.size() * 120 + m.faces.size() * 50 + 4096);
    o += "xof 0303txt 0032\n\n";
    o += "Frame " + m.name + "Frame {\n";
    o += " FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
         "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n }\n\n";
    o += " Mesh " + m.name + " {\n";
    o += "  ";
    appendUint(o, uint32_t(m.vertices.size()));
    o += ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3& p = m.vertices[i].pos;
        o += "  ";
        appendFloat(o, p.x);
        o += ';';
        appendFloat(o, p.y);
        o += ';';
        appendFloat(o, p.z);
        o += i + 1 < m.vertices.size() ? ";,\n" : ";;\n";
    }
    appendFaces(o, m, "  ");

    // One normal per vertex, so the normal faces repeat the position faces and the loader
    // never has to split a vertex.
    o += "\n  MeshNormals {\n   ";
    appendUint(o, uint32_t(m.vertices.size()));
    o += ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3& n = m.vertices[i].normal;
        o += "   ";
        appendFloat(o, n.x);
        o += ';';
        appendFloat(o, n.y);
        o += ';';
        appendFloat(o, n.z);
        o += i + 1 < m.vertices.size() ? ";,\n" : ";;\n";
    }
    appendFaces(o, m, "   ");
    o += "  }\n";

    o += "\n  MeshTextureCoords {\n   ";
    appendUint(o, uint32_t(m.vertices.size()));
    o += ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        o += "   ";
        appendFloat(o, m.vertices[i].u);
        o += ';';
        appendFloat(o, m.vertices[i].v);
        o += i + 1 < m.vertices.size() ? ";,\n" : ";;\n";
    }
    o += "  }\n";

    o += "\n  MeshMaterialList {\n   ";
    // The material count comes first, then the face count, then one material index per face in
    // face order. The indices select from the Material blocks below, so those must follow the
    // order of m.materials.
    appendUint(o, uint32_t(m.materials.size()));
    o += ";\n   ";
    appendUint(o, uint32_t(m.faces.size()));
    o += ";\n";
    for (size_t i = 0; i < m.faces.size(); ++i) {
        o += "   ";
        appendUint(o, m.faces[i].material);
        // Plain numbers, unlike the face records, carry no semicolon of their own, so a single one
        // ends the list.
        o += i + 1 < m.faces.size() ? ",\n" : ";\n";
    }
    for (const Material& mat : m.materials) {
        o += "\n   Material " + mat.name + " {\n    ";
        appendFloat(o, mat.r);
        o += ';';
        appendFloat(o, mat.g);
        o += ';';
        appendFloat(o, mat.b);
        o += ';';
        appendFloat(o, mat.a);
        // One semicolon ends the last component, the other the colour; the power that follows is a
        // bare number and takes just one.
        o += ";;\n    ";
        appendFloat(o, mat.power);
        o += ";\n    ";
        appendFloat(o, mat.sr);
        o += ';';
        appendFloat(o, mat.sg);
        o += ';';
        appendFloat(o, mat.sb);
        // Closes the specular colour and adds a black emissive colour, since the format expects
        // both.
        o += ";;\n    0.000000;0.000000;0.000000;;\n";
        if (!mat.texture.empty()) o += "    TextureFilename {\n     \"" + quoteXString(mat.texture) + "\";\n    }\n";
        o += "   }\n";
    }
    // Closes the material list, the mesh and the frame, in that order.
    o += "  }\n }\n}\n";
    return o;
}

}  // namespace demogen

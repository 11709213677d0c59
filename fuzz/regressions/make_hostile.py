#!/usr/bin/env python3
"""Hand-made hostile .x files, written where the fuzz targets keep their findings. Each one costs
the reader far more than its size would suggest unless a limit stops it.

  make_hostile.py            the small fixtures kept in fuzz/regressions/
  make_hostile.py big DIR    the same shapes at a size that shows the cost (not kept)"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def material_references(name_len, refs):
    # One material with a long texture name, then a list that names it again and again: each
    # three-byte {M} copies the whole material.
    s = "xof 0303txt 0032\nMaterial M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"%s\"; } }\n" % (
        "A" * name_len)
    s += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { %d; 1; 0;; %s } }\n" % (
        refs, "{M}" * refs)
    return s.encode()


def one_vertex_many_normals(corners):
    # Every corner is vertex 0 with a normal of its own: each is a new copy of vertex 0.
    def tok(c): return struct.pack("<H", c)
    def name(s): return tok(1) + struct.pack("<I", len(s)) + s
    def ints(v): return tok(6) + struct.pack("<I", len(v)) + struct.pack("<%dI" % len(v), *v)
    def floats(v): return tok(7) + struct.pack("<I", len(v)) + struct.pack("<%df" % len(v), *v)
    faces = corners // 3
    body = name(b"Mesh") + tok(10) + ints([3]) + floats([0, 0, 0, 1, 0, 0, 0, 1, 0])
    body += ints([faces] + [3, 0, 0, 0] * faces)
    body += name(b"MeshNormals") + tok(10) + ints([faces * 3])
    body += floats([x for i in range(faces * 3) for x in (float(i), 1.0, 0.0)])
    body += ints([faces] + [v for f in range(faces) for v in (3, 3 * f, 3 * f + 1, 3 * f + 2)])
    body += tok(11) + tok(11)
    return b"xof 0303bin 0032" + body


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


if len(sys.argv) > 2 and sys.argv[1] == "big":
    write(os.path.join(sys.argv[2], "material-references.x"), material_references(20000, 300000))
    write(os.path.join(sys.argv[2], "one-vertex-many-normals.x"), one_vertex_many_normals(300000))
else:
    write(os.path.join(HERE, "xfile_text", "material-references.x"), material_references(20000, 3000))
    write(os.path.join(HERE, "xfile_binary", "one-vertex-many-normals.x"), one_vertex_many_normals(2000))

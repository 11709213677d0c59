#!/usr/bin/env python3
"""Writes the small hand-made seeds (DDS layouts, tiny images of every kind stb reads, .x files
that reach the reader's rarer paths). Run from anywhere; rewrites fuzz/seeds/<target>/gen-*.
The real files live in tests/data/x and are added by tools/fuzz.sh at run time."""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def out(target, name, data):
    d = os.path.join(HERE, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "gen-" + name), "wb") as f:
        f.write(data)


# ---- DDS ----
def dds(w, h, mips, pf, body, caps2=0):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | (0x20000 if mips > 1 else 0)
    header = struct.pack("<7I", 124, flags, h, w, 0, 0, mips) + b"\0" * 44
    caps = struct.pack("<4I", 0x1000 | (0x400008 if mips > 1 else 0), caps2, 0, 0) + b"\0" * 4
    return b"DDS " + header + pf + caps + body


def pf_fourcc(cc):
    return struct.pack("<2I", 32, 0x4) + cc + struct.pack("<5I", 0, 0, 0, 0, 0)


def pf_masks(flags, bits, r, g, b, a):
    return struct.pack("<8I", 32, flags, 0, bits, r, g, b, a)


def chain(w, h, mips, bytes_for):
    body = b""
    for i in range(mips):
        body += bytes_for(max(1, w >> i), max(1, h >> i))
    return body


def pattern(n, seed=7):
    return bytes((seed * 31 + i * 17 + (i >> 3) * 5) & 0xFF for i in range(n))


def blocks(bpb):
    return lambda w, h: pattern(((w + 3) // 4) * ((h + 3) // 4) * bpb)


def texels(bits):
    return lambda w, h: pattern((w * bits + 7) // 8 * h)


out("dds", "dxt1-8x8-mips.dds", dds(8, 8, 4, pf_fourcc(b"DXT1"), chain(8, 8, 4, blocks(8))))
out("dds", "dxt3-4x4.dds", dds(4, 4, 1, pf_fourcc(b"DXT3"), chain(4, 4, 1, blocks(16))))
out("dds", "dxt5-6x3.dds", dds(6, 3, 1, pf_fourcc(b"DXT5"), chain(6, 3, 1, blocks(16))))
out("dds", "dxt5-4x8-2mips.dds", dds(4, 8, 2, pf_fourcc(b"DXT5"), chain(4, 8, 2, blocks(16))))
out("dds", "a8r8g8b8-4x2-mips.dds",
    dds(4, 2, 3, pf_masks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), chain(4, 2, 3, texels(32))))
out("dds", "x8r8g8b8-2x2.dds", dds(2, 2, 1, pf_masks(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0), chain(2, 2, 1, texels(32))))
out("dds", "a8b8g8r8-4x4.dds",
    dds(4, 4, 1, pf_masks(0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), chain(4, 4, 1, texels(32))))
out("dds", "r8g8b8-3x5.dds", dds(3, 5, 1, pf_masks(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0), chain(3, 5, 1, texels(24))))
out("dds", "r5g6b5-4x4-mips.dds", dds(4, 4, 3, pf_masks(0x40, 16, 0xF800, 0x7E0, 0x1F, 0), chain(4, 4, 3, texels(16))))
out("dds", "a1r5g5b5-2x4.dds", dds(2, 4, 1, pf_masks(0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000), chain(2, 4, 1, texels(16))))
out("dds", "a4r4g4b4-4x4.dds", dds(4, 4, 1, pf_masks(0x41, 16, 0xF00, 0xF0, 0xF, 0xF000), chain(4, 4, 1, texels(16))))
out("dds", "l8-4x4.dds", dds(4, 4, 1, pf_masks(0x20000, 8, 0xFF, 0, 0, 0), chain(4, 4, 1, texels(8))))
out("dds", "a8l8-4x4.dds", dds(4, 4, 1, pf_masks(0x20001, 16, 0xFF, 0, 0, 0xFF00), chain(4, 4, 1, texels(16))))
out("dds", "a8-4x4.dds", dds(4, 4, 1, pf_masks(0x2, 8, 0, 0, 0, 0xFF), chain(4, 4, 1, texels(8))))
out("dds", "odd-masks-5x3.dds", dds(5, 3, 1, pf_masks(0x41, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000), chain(5, 3, 1, texels(32))))

# ---- images stb reads ----
def magick(name, *args, prefix=""):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, name)
        subprocess.run(["convert", *args, prefix + path], check=True)
        with open(path, "rb") as f:
            out("stb", name, f.read())


grad = ["-size", "5x3", "gradient:red-blue"]
alpha = ["-size", "4x4", "gradient:#ff000080-#0000ffff"]
magick("rgb24.bmp", *grad, "-type", "TrueColor")
magick("pal8.bmp", *grad, "-type", "Palette")
magick("rgba32.bmp", *alpha, "-define", "bmp:format=bmp4")
magick("rgb.png", *grad)
magick("rgba.png", *alpha)
magick("pal.png", *grad, "-type", "Palette", prefix="PNG8:")
magick("pal-trns.png", *alpha, "-type", "PaletteAlpha", prefix="PNG8:")
magick("grey16.png", *grad, "-colorspace", "Gray", "-depth", "16")
magick("colour.jpg", "-size", "16x8", "plasma:fractal", "-seed", "1", "-quality", "60")
magick("grey.jpg", *grad, "-colorspace", "Gray")
magick("progressive.jpg", *grad, "-interlace", "JPEG")
magick("rgb24.tga", *grad)
magick("rgba32.tga", *alpha)
magick("rle.tga", *grad, "-compress", "RLE")
magick("grey.tga", *grad, "-colorspace", "Gray")
magick("pal.tga", *grad, "-type", "Palette")

# ---- .x files for paths the real files do not reach ----
frames_and_references = b"""xof 0303txt 0032
template Thing { <01234567-89ab-cdef-0123-456789abcdef> DWORD n; array FLOAT v[n]; [...] }
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { "dir\\\\red.bmp"; } }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,2,1;; }
  Frame 1 {
    Mesh Quad {
      4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
      2; 3;0,1,2;, 4;0,1,2,3;;
      MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 3;0,0,0;, 4;1,1,1,1;; }
      MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }
      MeshVertexColors { 2; 0;1.0;0.5;0.25;1.0;;, 3;1.#QNAN0;1.#INF00;-1.0;0.5;; }
      MeshMaterialList { 2; 1; 1;; {Red} Material { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
      Thing { 2; 1.0, 2.0; }
    }
  }
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  { Quad }
}
Frame Again { { Root } }
"""
out("xfile_text", "frames-references.x", frames_and_references)
out("xfile_text", "bare-mesh.x", b"xof 0302txt 0064\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n")

# The same mesh as a binary token stream, plain and compressed.
def tok(code):
    return struct.pack("<H", code)


def name(s):
    return tok(1) + struct.pack("<I", len(s)) + s


def ints(*v):
    return tok(6) + struct.pack("<I", len(v)) + struct.pack("<%dI" % len(v), *v)


def floats(*v):
    return tok(7) + struct.pack("<I", len(v)) + struct.pack("<%df" % len(v), *v)


binary_body = (name(b"Frame") + name(b"F") + tok(10) + name(b"FrameTransformMatrix") + tok(10)
               + floats(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1) + tok(11)
               + name(b"Mesh") + name(b"M") + tok(10) + ints(3) + floats(0, 0, 0, 1, 0, 0, 0, 1, 0)
               + ints(1, 3, 0, 1, 2) + name(b"MeshNormals") + tok(10) + ints(1) + floats(0, 0, 1)
               + ints(1, 3, 0, 0, 0) + tok(11) + name(b"MeshMaterialList") + tok(10) + ints(1, 1, 0)
               + name(b"Material") + tok(10) + floats(1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0)
               + name(b"TextureFilename") + tok(10) + tok(2) + struct.pack("<I", 5) + b"a.bmp" + tok(20)
               + tok(11) + tok(11) + tok(11) + tok(11) + tok(10) + name(b"M") + tok(11) + tok(11))
out("xfile_binary", "frame-mesh.x", b"xof 0303bin 0032" + binary_body)


def mszip(body, header, block=64):
    # Small blocks, so dictionary chaining between blocks is exercised.
    comp = zlib.compressobj(9, zlib.DEFLATED, -15)
    payload = b""
    for i in range(0, len(body), block):
        chunk = body[i:i + block]
        data = comp.compress(chunk) + comp.flush(zlib.Z_SYNC_FLUSH)
        # Each MSZIP block is a complete deflate stream: end it with an empty final block.
        data = data + b"\x03\x00"
        payload += struct.pack("<HH", len(chunk), len(data) + 2) + b"CK" + data
    return header + struct.pack("<I", len(body) + 16) + payload


out("xfile_compressed", "frame-mesh-bzip.x", mszip(binary_body, b"xof 0303bzip0032"))
out("xfile_compressed", "frames-references-tzip.x", mszip(frames_and_references[16:], b"xof 0303tzip0032"))
out("mszip", "frame-mesh-bzip.x", mszip(binary_body, b"xof 0303bzip0032"))

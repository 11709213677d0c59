/*
 * Paints the surface textures from seeded noise, reading no image files. Every maker walks its n
 * by n pixels, mixes a few base colours by noise and by distance to a pattern, and stores the
 * result through putRgb. Wrapped lattices and wrapped cell indices make opposite edges meet. The
 * seeds are constants, so no picture depends on time or on call order. textureDefs ties the makers
 * to the file names and sizes that buildScene uses.
 */
#include "Textures.h"

#include "Noise.h"

#include <cmath>

namespace demogen {

namespace {

struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Rgb lerp(Rgb a, Rgb b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
Rgb rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// The remainder in C++ takes the sign of the dividend: -1 % 8 is -1, which the correction turns
// into 7. Needs n above zero.
int wrapi(int v, int n) {
    int m = v % n;
    return m < 0 ? m + n : m;
}

// Tileable fbm over the whole image: `cells` lattice cells across the tile.
float tileFbm(int x, int y, int size, int cells, int octaves, uint32_t seed) {
    // Scaled so that x = size lands exactly on lattice line `cells`, which is also the period
    // handed to fbm.
    float s = float(cells) / float(size);
    return fbm(x * s, y * s, octaves, seed, cells);
}

// Stretched variant (grain, bark, strata): its own lattice with separate periods across and
// down, both wrapping with the tile; smoothstep fade is enough for texture detail.
float tileFbm2(int x, int y, int size, int cellsX, int cellsY, int octaves, uint32_t seed) {
    float sx = float(cellsX) / float(size), sy = float(cellsY) / float(size);
    float sum = 0, amp = 1, norm = 0;
    int px = cellsX, py = cellsY;
    float fx = x * sx, fy = y * sy;
    for (int i = 0; i < octaves; ++i) {
        float ix = std::floor(fx), iy = std::floor(fy);
        float tx = fx - ix, ty = fy - iy;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        // The periods double together with the coordinates, so every octave spans a whole number
        // of cells and its last column blends into its first.
        int x0 = int(ix) % px, y0 = int(iy) % py;
        int x1 = (x0 + 1) % px, y1 = (y0 + 1) % py;
        // A new seed per octave keeps the finer layers from repeating the coarse one at half
        // scale.
        uint32_t sd = seed + uint32_t(i) * 7919u;
        float a = hashUnit(x0, y0, sd), b = hashUnit(x1, y0, sd);
        float c = hashUnit(x0, y1, sd), d = hashUnit(x1, y1, sd);
        sum += amp * mix(mix(a, b, tx), mix(c, d, tx), ty);
        norm += amp;
        amp *= 0.5f;
        fx *= 2;
        fy *= 2;
        px *= 2;
        py *= 2;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that sum keeps the result in the
    // range of a single hash, whatever the octave count.
    return sum / norm;
}

// Blocks laid in running bond: `rows` courses, `perRow` blocks each, odd courses shifted by
// half a block. Returns the distance (pixels) to the nearest joint and the block's id.
struct BlockHit {
    float edge;
    uint32_t id;
    float cx, cy;  // position inside the block, 0..1
};
// Finds the column on an even grid first, then corrects it for the moved joints. `rows` must be
// even, or the half-block shift would not alternate across the top and bottom edges of the tile.
BlockHit blockAt(int x, int y, int size, int rows, int perRow, uint32_t seed, float jitter) {
    float rowH = float(size) / rows;
    int row = int(y / rowH);
    float blockW = float(size) / perRow;
    float shift = (row & 1) ? blockW * 0.5f : 0.0f;
    // Course heights are equal; block widths wobble per joint so the pattern looks cut by hand.
    float xs = float(x) + shift;
    // In a shifted course the column can reach perRow. With size 512 and 4 blocks, x = 500 gives
    // xs = 564 and column 4, which wraps to block 0, the one seen at the left edge.
    int col = int(std::floor(xs / blockW));
    // The joint's hash depends only on its wrapped index and row, so the blocks on both sides
    // compute the same position. Jitter 0.25 moves a joint by up to an eighth of a block either
    // way.
    float left = col * blockW + (hashUnit(wrapi(col, perRow), row, seed) - 0.5f) * jitter * blockW;
    float right = (col + 1) * blockW + (hashUnit(wrapi(col + 1, perRow), row, seed) - 0.5f) * jitter * blockW;
    // The moved joint may leave this pixel in the neighbouring block. One step is enough while
    // jitter stays below 1, because a joint then moves less than half a block.
    if (xs < left) {
        --col;
        right = left;
        left = col * blockW + (hashUnit(wrapi(col, perRow), row, seed) - 0.5f) * jitter * blockW;
    } else if (xs >= right) {
        ++col;
        left = right;
        right = (col + 1) * blockW + (hashUnit(wrapi(col + 1, perRow), row, seed) - 0.5f) * jitter * blockW;
    }
    float top = row * rowH, bottom = (row + 1) * rowH;
    float ey = std::fmin(float(y) - top, bottom - float(y));
    float ex = std::fmin(xs - left, right - xs);
    BlockHit h;
    h.edge = std::fmin(ex, ey);
    // Hashing the wrapped column gives both halves of a block cut by the image edge the same id,
    // hence the same tint.
    h.id = hash3(wrapi(col, perRow), row, seed ^ 0xB10Cu);
    h.cx = (xs - left) / (right - left);
    h.cy = (float(y) - top) / rowH;
    return h;
}

void putRgb(Image& img, int x, int y, Rgb c) { img.set(x, y, c.r, c.g, c.b); }

}  // namespace

// At n = 512 the blocks average 128 by 64 pixels, and mortar covers everything within 8.8 pixels
// of a joint.
Image makeWallTexture(int n) {
    Image img(n, n);
    const Rgb stoneA = rgb8(196, 184, 160), stoneB = rgb8(168, 160, 146), mortar = rgb8(92, 86, 76);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            BlockHit h = blockAt(x, y, n, 8, 4, 11u, 0.25f);
            float grain = tileFbm(x, y, n, 32, 4, 12u);
            float blotch = tileFbm(x, y, n, 6, 3, 13u);
            // The low byte of the id becomes a tone from 0 to 1, for example 128 / 255 = 0.50,
            // constant over the whole block.
            float tone = float(h.id & 0xFF) / 255.0f;
            Rgb c = lerp(stoneA, stoneB, tone);
            c = c * (0.82f + 0.3f * grain) * (0.9f + 0.15f * blotch);
            // Rounded block faces: joints shadowed, centres catch light.
            float bevel = smoothstep(1.5f, 7.0f, h.edge);
            float joint = n / 128.0f * 2.2f;
            if (h.edge < joint) {
                c = mortar * (0.85f + 0.3f * grain);
            } else {
                c = c * (0.72f + 0.28f * bevel);
                // Lighter top edge and darker bottom edge of each course.
                c = c * (1.04f - 0.1f * h.cy);
            }
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeBaseTexture(int n) {
    Image img(n, n);
    const Rgb stoneA = rgb8(150, 150, 146), stoneB = rgb8(124, 122, 116), moss = rgb8(86, 112, 58);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            BlockHit h = blockAt(x, y, n, 4, 2, 21u, 0.3f);
            float grain = tileFbm(x, y, n, 48, 4, 22u);
            float mossN = tileFbm(x, y, n, 8, 5, 23u);
            float tone = float(h.id & 0xFF) / 255.0f;
            Rgb c = lerp(stoneA, stoneB, tone) * (0.8f + 0.35f * grain);
            float bevel = smoothstep(2.0f, 12.0f, h.edge);
            c = c * (0.68f + 0.32f * bevel);
            // Moss gathers in the joints and on the lower half of the blocks.
            float m = smoothstep(0.52f, 0.7f, mossN + 0.15f * h.cy + (h.edge < 10 ? 0.12f : 0.0f));
            c = lerp(c, moss * (0.75f + 0.4f * grain), m * 0.85f);
            // Comes after the moss so that joints stay dark under it; at n = 512 the line reaches
            // 5 pixels from the joint.
            if (h.edge < n / 256.0f * 2.5f) c = c * 0.45f;
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeRoofTexture(int n) {
    Image img(n, n);
    const Rgb tileA = rgb8(172, 84, 58), tileB = rgb8(140, 70, 52);
    const int rows = 8, perRow = 8;
    const float rowH = float(n) / rows, tileW = float(n) / perRow;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int row = int(y / rowH);
            float shift = (row & 1) ? tileW * 0.5f : 0.0f;
            float xs = float(x) + shift;
            int col = int(std::floor(xs / tileW));
            float cx = xs / tileW - col;       // 0..1 across the tile
            float cy = float(y) / rowH - row;  // 0 at the top (under the course above)
            // Rounded lower end: the tile's visible outline is a half-disc at the bottom.
            float dx = (cx - 0.5f) * 2.0f;
            // The lowest point the tile reaches, as a fraction of the course: 1.0 in the middle
            // and 0.62 at the sides, so the shadowed gaps appear only towards the lower corners.
            float outline = 0.62f + 0.38f * std::sqrt(std::fmax(0.0f, 1.0f - dx * dx));
            uint32_t id = hash3(wrapi(col, perRow), row, 31u);
            float grain = tileFbm(x, y, n, 32, 3, 32u);
            Rgb c = lerp(tileA, tileB, float(id & 0xFF) / 255.0f) * (0.85f + 0.25f * grain);
            if (cy > outline) {
                // Below this tile's rounded end: the course underneath, in shadow.
                c = c * 0.42f;
            } else {
                float curve = std::sqrt(std::fmax(0.0f, 1.0f - dx * dx));  // barrel shape
                c = c * (0.6f + 0.35f * curve + 0.2f * cy);
                // Darkens the outer 3.5 percent on each side, about one pixel of a 32-pixel tile,
                // to separate neighbours.
                if (std::fabs(dx) > 0.93f) c = c * 0.55f;
            }
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeWoodTexture(int n) {
    Image img(n, n);
    const Rgb woodA = rgb8(150, 104, 62), woodB = rgb8(112, 74, 44), iron = rgb8(62, 60, 58);
    const int planks = 4;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Integer arithmetic splits x into plank and remainder: with n = 256, x = 100 gives
            // 400, so plank 1 and 144 / 256 = 0.56 across it.
            int plank = x * planks / n;
            float px = float(x * planks % n) / n;  // 0..1 across the plank
            // Cells are 4 pixels wide and 64 tall at n = 256, which draws the grain into vertical
            // streaks. The seed changes per plank so that the grain breaks at the gaps.
            float grain = tileFbm2(x, y, n, 64, 4, 4, 41u + uint32_t(plank));
            float fine = tileFbm2(x, y, n, 128, 16, 2, 42u);
            float tone = hashUnit(plank, 0, 43u);
            Rgb c = lerp(woodA, woodB, 0.5f * tone + 0.5f * grain) * (0.85f + 0.2f * fine);
            float edge = std::fmin(px, 1 - px) * n / planks;
            if (edge < 2.0f) c = c * 0.35f;
            else c = c * (0.85f + 0.15f * smoothstep(2.0f, 8.0f, edge));
            // Two iron straps with rivets.
            float fy = float(y) / n;
            for (float band : {0.2f, 0.75f}) {
                float d = std::fabs(fy - band) * n;
                if (d < n * 0.035f) {
                    c = iron * (0.8f + 0.25f * fine) * (d > n * 0.028f ? 0.6f : 1.0f);
                    // Both offsets are in plank widths, which keeps the rivet round: the limit
                    // 0.012 is a radius of about 0.11, or 7 pixels of a 64-pixel plank.
                    float rx = px - 0.5f, ry = d / (n / planks);
                    if (rx * rx + ry * ry < 0.012f) c = rgb8(120, 116, 110) * (1.0f - ry * 4);
                }
            }
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeBarkTexture(int n) {
    Image img(n, n);
    const Rgb barkA = rgb8(128, 104, 82), barkB = rgb8(84, 66, 52), lichen = rgb8(140, 150, 110);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float ridges = tileFbm2(x, y, n, 24, 2, 5, 51u);
            float fine = tileFbm2(x, y, n, 64, 16, 3, 52u);
            float lich = tileFbm(x, y, n, 8, 4, 53u);
            // Furrows: thin dark lines where the stretched noise crosses its middle.
            float furrow = 1.0f - smoothstep(0.0f, 0.07f, std::fabs(ridges - 0.5f));
            float plate = tileFbm2(x, y, n, 8, 4, 3, 54u);
            Rgb c = lerp(barkB, barkA, plate) * (0.8f + 0.35f * fine);
            c = lerp(c, barkB * 0.45f, furrow);
            // Blended last and at half strength at most, so lichen also lies over furrows without
            // hiding them.
            c = lerp(c, lichen * (0.8f + 0.3f * fine), smoothstep(0.66f, 0.78f, lich) * 0.5f);
            putRgb(img, x, y, c);
        }
    return img;
}

// Places all 768 leaves first, then tests each pixel against the 27 leaves of its own and the
// eight surrounding cells; the covering leaf with the greatest depth value wins.
Image makeLeavesTexture(int n) {
    Image img(n, n);
    const int cells = 16;  // leaf cells across the tile, three leaves in each
    const float cell = float(n) / cells;
    struct Leaf {
        // Centre in pixels, cosine and sine of the leaf's direction, and the reciprocal of its
        // half-length; a larger depth lies on top.
        float x, y, ca, sa, invLen, depth;
        Rgb colour;
    };
    std::vector<Leaf> leaves(size_t(cells) * cells * 3);
    for (int wy = 0; wy < cells; ++wy)
        for (int wx = 0; wx < cells; ++wx)
            for (int k = 0; k < 3; ++k) {
                // Steps of 101 leave room for the offsets 0 to 5 used below, so no two leaves of a
                // cell share a seed.
                uint32_t s = 62u + uint32_t(k) * 101u;
                float ang = hashUnit(wx, wy, s + 2) * 6.2831853f;
                Leaf& l = leaves[(size_t(wy) * cells + wx) * 3 + k];
                l.x = (wx + hashUnit(wx, wy, s)) * cell;
                l.y = (wy + hashUnit(wx, wy, s + 1)) * cell;
                l.ca = std::cos(ang);
                l.sa = std::sin(ang);
                // The half-length runs from 0.55 to 0.9 of a cell. It must stay below one cell, or
                // leaves would reach past the 3 by 3 search and be cut off.
                l.invLen = 1.0f / (cell * (0.55f + 0.35f * hashUnit(wx, wy, s + 3)));
                l.depth = hashUnit(wx, wy, s + 4);
                l.colour = lerp(rgb8(74, 128, 46), rgb8(118, 152, 58), hashUnit(wx, wy, s + 5));
            }
    const Rgb under = rgb8(30, 52, 22);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float best = -1;
            Rgb c = under * (0.7f + 0.6f * tileFbm(x, y, n, 16, 3, 61u));
            int cxI = int(x / cell), cyI = int(y / cell);
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    int gx = cxI + ox, gy = cyI + oy;
                    // With 16 cells of 32 pixels, gx = -1 wraps to 15 and the shift is -16 cells,
                    // or -512 pixels, which puts that leaf just left of the image.
                    int wx = wrapi(gx, cells), wy = wrapi(gy, cells);
                    // The neighbour's leaves, moved by whole tiles when the cell wrapped.
                    float shiftX = float(gx - wx) * cell, shiftY = float(gy - wy) * cell;
                    for (int k = 0; k < 3; ++k) {
                        const Leaf& l = leaves[(size_t(wy) * cells + wx) * 3 + k];
                        if (l.depth <= best) continue;
                        float dx = x - (l.x + shiftX), dy = y - (l.y + shiftY);
                        float a = (dx * l.ca + dy * l.sa) * l.invLen;   // along the leaf, -1..1
                        // Rejecting the tips here also keeps w above zero for the division in the
                        // shading.
                        if (a <= -1 || a >= 1) continue;
                        float b = (-dx * l.sa + dy * l.ca) * l.invLen;  // across
                        float w = 0.42f * (1 - a * a);                  // pointed at both ends
                        if (std::fabs(b) >= w) continue;
                        // Raised only once the leaf really covers the pixel; a near miss must not
                        // hide the leaves below it.
                        best = l.depth;
                        float rib = std::fabs(b) < 0.035f ? 0.8f : 1.0f;
                        float shade = 0.7f + 0.3f * (1 - std::fabs(b) / w) + 0.25f * (l.depth - 0.5f);
                        c = l.colour * (rib * shade);
                    }
                }
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeGrassTexture(int n) {
    Image img(n, n);
    const Rgb grassA = rgb8(112, 156, 68), grassB = rgb8(88, 128, 56), dry = rgb8(150, 156, 82);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float patches = tileFbm(x, y, n, 4, 4, 71u);
            float blades = tileFbm2(x, y, n, 128, 32, 2, 72u);
            // Hashed per pixel without a lattice, so it repeats with the image by itself.
            float speck = hashUnit(x, y, 73u);
            Rgb c = lerp(grassB, grassA, patches);
            c = lerp(c, dry, smoothstep(0.6f, 0.8f, tileFbm(x, y, n, 8, 3, 74u)) * 0.3f);
            // Fine detail kept faint: point sampling far away turns contrast into glitter.
            c = c * (0.9f + 0.14f * blades + 0.05f * (speck - 0.5f));
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeRockTexture(int n) {
    Image img(n, n);
    const Rgb rockA = rgb8(158, 150, 136), rockB = rgb8(104, 98, 90), warm = rgb8(150, 128, 104);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float base = tileFbm(x, y, n, 6, 5, 81u);
            float strata = tileFbm2(x, y, n, 4, 24, 3, 82u);
            float fissure = tileFbm2(x, y, n, 8, 4, 4, 83u);
            // The weights add up to 1, so the mix keeps the noise range before the contrast is
            // stretched between 0.2 and 0.8.
            Rgb c = lerp(rockB, rockA, smoothstep(0.2f, 0.8f, 0.55f * base + 0.45f * strata));
            c = lerp(c, warm, smoothstep(0.55f, 0.75f, tileFbm(x, y, n, 4, 3, 85u)) * 0.4f);
            c = c * (0.86f + 0.18f * tileFbm(x, y, n, 128, 2, 84u));
            // Fissures: a thin dark band where the noise crosses its middle, with a pale lip.
            float d = std::fabs(fissure - 0.5f);
            // The narrower band must be tested first, which leaves 0.012 to 0.02 for the lip.
            if (d < 0.012f) c = c * 0.55f;
            else if (d < 0.02f) c = c * 1.08f;
            putRgb(img, x, y, c);
        }
    return img;
}

Image makeDirtTexture(int n) {
    Image img(n, n);
    const Rgb dirtA = rgb8(150, 122, 88), dirtB = rgb8(118, 94, 68);
    const int cells = 32;
    const float cell = float(n) / cells;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float base = tileFbm(x, y, n, 8, 5, 91u);
            Rgb c = lerp(dirtB, dirtA, base) * (0.9f + 0.12f * tileFbm(x, y, n, 64, 2, 92u));
            // Pebbles: at most one per cell, pale with a shadowed lower side.
            int gx = int(x / cell), gy = int(y / cell);
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    // Hashes use the wrapped cell while positions use the unwrapped one, so a
                    // pebble crossing an edge continues on the opposite side. The radius is at
                    // most 0.4 of a cell, within reach of the neighbour search.
                    int wx = wrapi(gx + ox, cells), wy = wrapi(gy + oy, cells);
                    if (hashUnit(wx, wy, 93u) > 0.3f) continue;
                    float px = (gx + ox + hashUnit(wx, wy, 94u)) * cell;
                    float py = (gy + oy + hashUnit(wx, wy, 95u)) * cell;
                    float r = cell * (0.15f + 0.25f * hashUnit(wx, wy, 96u));
                    float dx = (x - px) / r, dy = (y - py) / r;
                    float d2 = dx * dx + dy * dy;
                    if (d2 < 1) {
                        float tone = hashUnit(wx, wy, 97u);
                        // y grows downwards: the factor is 1.10 at the upper rim and 0.60 at the
                        // lower. Where pebbles overlap, the one visited last covers the others.
                        c = lerp(rgb8(118, 108, 94), rgb8(150, 140, 124), tone) * (1.0f - 0.25f * dy - 0.15f * d2);
                    }
                }
            putRgb(img, x, y, c);
        }
    return img;
}

// Built on the first call and kept until the program ends, so the reference stays valid. The file
// names must match those the materials pass to texturePath.
const std::vector<TextureDef>& textureDefs() {
    static const std::vector<TextureDef> defs = {
        {"wall.bmp", 512, makeWallTexture},   {"plinth.bmp", 512, makeBaseTexture},
        {"roof.bmp", 256, makeRoofTexture},   {"wood.bmp", 256, makeWoodTexture},
        {"bark.bmp", 256, makeBarkTexture},   {"leaves.bmp", 512, makeLeavesTexture},
        {"grass.bmp", 512, makeGrassTexture}, {"rock.bmp", 512, makeRockTexture},
        {"dirt.bmp", 512, makeDirtTexture},
    };
    return defs;
}

}  // namespace demogen

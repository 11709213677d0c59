// Frames onto the canvas. With WebGL2 a 5:6:5 frame is uploaded as it is (UNSIGNED_SHORT_5_6_5)
// and an X8R8G8B8 one as bytes read back to front by the shader; without WebGL2 the frame is
// widened to RGBA in script and put with putImageData. Either way it is scaled to the canvas,
// nearest texel. The retrace is the page's next animation frame.
#include <emscripten.h>

#include "WebHost.h"

namespace {

// clang-format off
// The canvas keeps the display's size; the page's style stretches it over the viewport.
EM_JS(void, ShowFrame, (const void* pixels, int width, int height, int pitch, int is565), {
  var canvas = document.getElementById('canvas');
  var p = Module.tessarokPresent;
  if (!p) {
    p = Module.tessarokPresent = {};
    // Module.tessarokNoWebGL (the page's ?webgl=0) takes the path of a browser without WebGL2.
    var gl = Module.tessarokNoWebGL ? null : canvas.getContext('webgl2', {alpha: false, antialias: false,
                                                                         depth: false, stencil: false});
    if (gl) {
      // One triangle over the whole canvas: texture coordinates 0..1 across it, row 0 at the top.
      var vs = '#version 300 es\nout vec2 uv;\nvoid main() {\n' +
               '  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n' +
               '  uv = vec2(p.x, 1.0 - p.y);\n  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n}\n';
      var fs = '#version 300 es\nprecision mediump float;\nin vec2 uv;\nuniform sampler2D frame;\n' +
               'uniform bool bgra;\nout vec4 colour;\nvoid main() {\n  vec4 t = texture(frame, uv);\n' +
               '  colour = vec4(bgra ? t.bgr : t.rgb, 1.0);\n}\n';
      var program = gl.createProgram();
      [[gl.VERTEX_SHADER, vs], [gl.FRAGMENT_SHADER, fs]].forEach(function(s) {
        var shader = gl.createShader(s[0]);
        gl.shaderSource(shader, s[1]);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
      });
      gl.linkProgram(program);
      if (gl.getProgramParameter(program, gl.LINK_STATUS)) {
        gl.useProgram(program);
        p.bgra = gl.getUniformLocation(program, 'bgra');
        p.texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, p.texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
        p.gl = gl;
      }
    }
    if (!p.gl) p.context2d = canvas.getContext('2d');
  }
  if (canvas.width !== Module.tessarokWidth || canvas.height !== Module.tessarokHeight) {
    canvas.width = Module.tessarokWidth;
    canvas.height = Module.tessarokHeight;
  }
  if (p.gl) {
    var gl = p.gl;
    var bytes = is565 ? 2 : 4;
    gl.pixelStorei(gl.UNPACK_ROW_LENGTH, (pitch / bytes) | 0);
    if (is565) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB565, width, height, 0, gl.RGB, gl.UNSIGNED_SHORT_5_6_5,
                    HEAPU16.subarray(pixels >> 1, (pixels + pitch * (height - 1)) / 2 + width));
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                    HEAPU8.subarray(pixels, pixels + pitch * (height - 1) + width * 4));
    }
    gl.uniform1i(p.bgra, is565 ? 0 : 1);
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  } else if (p.context2d) {
    if (!p.image || p.image.width !== width || p.image.height !== height) p.image = p.context2d.createImageData(width, height);
    var out = p.image.data, o = 0;
    for (var y = 0; y < height; ++y) {
      var row = pixels + y * pitch;
      for (var x = 0; x < width; ++x) {
        if (is565) {
          var v = HEAPU16[(row >> 1) + x];
          out[o] = (((v >> 11) & 31) * 527 + 23) >> 6;
          out[o + 1] = (((v >> 5) & 63) * 259 + 33) >> 6;
          out[o + 2] = ((v & 31) * 527 + 23) >> 6;
        } else {
          var q = row + x * 4;
          out[o] = HEAPU8[q + 2];
          out[o + 1] = HEAPU8[q + 1];
          out[o + 2] = HEAPU8[q];
        }
        out[o + 3] = 255;
        o += 4;
      }
    }
    if (canvas.width === width && canvas.height === height) {
      p.context2d.putImageData(p.image, 0, 0);
    } else {
      if (!p.scratch) p.scratch = document.createElement('canvas');
      p.scratch.width = width;
      p.scratch.height = height;
      p.scratch.getContext('2d').putImageData(p.image, 0, 0);
      p.context2d.imageSmoothingEnabled = false;
      p.context2d.drawImage(p.scratch, 0, 0, canvas.width, canvas.height);
    }
  }
  var t = window.tessarok;
  var now = performance.now();
  if (t.frames === 0) t.firstFrameMs = now;
  // The program's own time for a frame: from the end of the last retrace wait to this present.
  if (p.retraceEnd !== undefined) {
    t.frameMs = now - p.retraceEnd;
    t.frameMsTotal = (t.frameMsTotal || 0) + t.frameMs;
    t.framesTimed = (t.framesTimed || 0) + 1;
  }
  t.frames++;
});

EM_JS(void, FillCanvas, (int rgb), {
  var canvas = document.getElementById('canvas');
  var p = Module.tessarokPresent;
  var r = ((rgb >> 16) & 255) / 255, g = ((rgb >> 8) & 255) / 255, b = (rgb & 255) / 255;
  if (p && p.gl) {
    p.gl.clearColor(r, g, b, 1);
    p.gl.clear(p.gl.COLOR_BUFFER_BIT);
  } else {
    canvas.style.background = 'rgb(' + [r * 255, g * 255, b * 255].join(',') + ')';
  }
});

EM_JS(void, SetCanvasSize, (int width, int height), {
  Module.tessarokWidth = width;
  Module.tessarokHeight = height;
});

// A hidden tab gets no animation frames; a timer then stands in, so the loop still runs (the
// browser throttles it there).
EM_ASYNC_JS(void, NextAnimationFrame, (), {
  await new Promise(function(resolve) {
    var done = false;
    var finish = function() { if (!done) { done = true; resolve(); } };
    requestAnimationFrame(finish);
    setTimeout(finish, 100);
  });
  if (Module.tessarokPresent) Module.tessarokPresent.retraceEnd = performance.now();
});
// clang-format on

bool AnyVisible(webhost::State& s, host::WindowId window) {
  webhost::Window* w = webhost::Find(window);
  return s.ok && w && w->visible;
}

}  // namespace

namespace host {

void Present(WindowId window, const Frame& frame) {
  webhost::State& s = webhost::Started();
  if (!AnyVisible(s, window) || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  const int bytes = frame.format == PixelFormat::R5G6B5 ? 2 : 4;
  if (frame.pitch < frame.width * bytes || frame.pitch % bytes != 0) return;
  SetCanvasSize(s.mode.width, s.mode.height);
  ShowFrame(frame.pixels, frame.width, frame.height, frame.pitch, bytes == 2);
}

void FillWindow(WindowId window, uint32_t rgb) {
  webhost::State& s = webhost::Started();
  if (AnyVisible(s, window)) FillCanvas(int(rgb & 0xFFFFFF));
}

void WaitForVerticalBlank() {
  webhost::State& s = webhost::Started();
  if (!s.ok) return;
  NextAnimationFrame();
  s.lastYield = Now();
}

}  // namespace host

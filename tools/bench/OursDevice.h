// Our Direct3D 9 device on the headless host, made as the program makes it (full screen at the
// screen's size, R5G6B5, 3 back buffers, FLIP, D24S8, culling off), and the program's frame.
#pragma once

#include <string>

#include <d3d9.h>

#include "Scene.h"

namespace bench {

class OursDevice {
 public:
  ~OursDevice() { Release(); }
  // Sets the headless screen to width x height first: the program's device is full screen.
  bool Create(int width, int height, std::string* error);
  void Release();
  IDirect3DDevice9* device() const { return device_; }

  // Rendering.cpp RenderingDirect3D, with the camera at the given yaw: TestCooperativeLevel,
  // view + projection, Clear, BeginScene, per object world + per subset SetMaterial /
  // SetTexture / DrawSubset, the light and its material, EndScene, SetTexture(0, NULL), Present
  // (which hands the frame to the host; the headless host copies it).
  // With split, the time of each part of the frame is added to it (milliseconds), each part
  // drawn before the next begins (the rasteriser would otherwise draw them all in Present).
  struct Split {
    double setup = 0;    // TestCooperativeLevel, view + projection
    double clear = 0;
    double scene = 0;    // BeginScene .. EndScene: the draws, the light
    double present = 0;  // SetTexture(0, NULL), Present
  };
  // lit false switches lighting off where the program switches it on, so the next frames draw
  // unlit: the difference is what lighting costs.
  void Frame(const Scene& scene, float yaw, Split* split = nullptr, bool lit = true);

  // The last frame the host was given, 0xAARRGGBB rows top to bottom (for --png).
  bool LastFrame(int* width, int* height, const uint32_t** argb) const;

 private:
  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_ = {};
};

}  // namespace bench

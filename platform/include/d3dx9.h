// D3DX 9: the math and colour types, meshes, buffers and texture loading the program and our
// tests use.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>
#include <d3dx9mesh.h>
#include <d3dx9tex.h>

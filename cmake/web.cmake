# Web build: the program in a browser page, compiled with emscripten (scripts/web-demo.sh).
#   build-web/index.html    the page (platform/host/web/index.html)
#   build-web/tessarok.js   .wasm, .worker.js: the program on the platform layer and the web host
#   build-web/tessarok.data the demo scene, read at /Object through the same D3DX code
#   build-web/tessarok-single.*  the same without threads, for a page that is not cross-origin
#                           isolated and so has no shared memory (TESSAROK_WEB_THREADS=OFF, built
#                           in build-web/single and written beside the other)
#
#   TESSAROK_ZLIB_SOURCE  a zlib source folder (the script fetches Debian's): the inflate of
#                         compressed .x files, as ISA-L is x86 code
#   TESSAROK_DEMO_DIR     the demo scene to package (tools/demogen's output, build/demo)
set(TESSAROK_ZLIB_SOURCE "" CACHE PATH "zlib source folder")
set(TESSAROK_DEMO_DIR "" CACHE PATH "demo scene folder (Object/...)")
option(TESSAROK_WEB_THREADS "Worker threads on shared memory (the page must be cross-origin isolated)" ON)
set(TESSAROK_WEB_OUTPUT_DIR ${CMAKE_BINARY_DIR} CACHE PATH "where the page and the program go")
if(NOT EXISTS ${TESSAROK_ZLIB_SOURCE}/inflate.c)
  message(FATAL_ERROR "TESSAROK_ZLIB_SOURCE must name a zlib source folder (scripts/web-demo.sh fetches one)")
endif()
if(NOT EXISTS ${TESSAROK_DEMO_DIR}/Object)
  message(FATAL_ERROR "TESSAROK_DEMO_DIR must name a folder with the demo scene's Object/ (build/demo)")
endif()

# emscripten's tools run on node, which does not look in Debian's node modules by itself.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# Threads as workers on shared memory; wasm SIMD, with SSE2's intrinsics mapped onto it so the
# rasteriser's four-pixel spans and the format conversions take their vector paths. Release's
# -O3 rather than -O2: 6 % off the frame, the same build time, 4 % more .wasm.
# Exceptions caught as in the native build (emscripten's default aborts on a throw): the
# platform turns bad_alloc into E_OUTOFMEMORY, and a thread that cannot start into work on the
# caller's thread.
set(TESSAROK_WEB_FLAGS -msimd128 -msse2 -fexceptions)
if(TESSAROK_WEB_THREADS)
  list(APPEND TESSAROK_WEB_FLAGS -pthread)
  set(_web_name tessarok)
  # The page names the pool's size: the raster workers and the inflating thread. A
  # pthread_create beyond it fails (and the work is done on fewer threads) rather than waiting
  # for the loop to return to the browser, which it never does.
  set(_web_threads -sPTHREAD_POOL_SIZE=Module.tessarokPool -sPTHREAD_POOL_SIZE_STRICT=2
    # Growing shared memory slows the script's views of it, which the page touches once a frame.
    -Wno-pthreads-mem-growth)
else()
  set(_web_name tessarok-single)
  set(_web_threads)
endif()
add_compile_options(${TESSAROK_WEB_FLAGS} -Wall -Wextra -Wno-unused-parameter)
# Ahead of emscripten's headers: a faster conversion in its SSE2 (platform/host/web/include).
add_compile_options(-isystem ${CMAKE_SOURCE_DIR}/platform/host/web/include)
add_link_options(${TESSAROK_WEB_FLAGS})
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# Debian's header-only libraries, seen through a folder of their own: the whole of /usr/include
# would put the system's C library before emscripten's.
set(_web_include ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${_web_include})
foreach(dir stb fast_float)
  if(NOT EXISTS ${_web_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${_web_include}/${dir} SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM ${_web_include})
set(FAST_FLOAT_INCLUDE_DIR ${_web_include} CACHE PATH "" FORCE)

# zlib's inflate, unchanged from its source.
add_library(web_zlib STATIC
  ${TESSAROK_ZLIB_SOURCE}/adler32.c ${TESSAROK_ZLIB_SOURCE}/crc32.c ${TESSAROK_ZLIB_SOURCE}/inffast.c
  ${TESSAROK_ZLIB_SOURCE}/inflate.c ${TESSAROK_ZLIB_SOURCE}/inftrees.c ${TESSAROK_ZLIB_SOURCE}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${TESSAROK_ZLIB_SOURCE})
target_compile_options(web_zlib PRIVATE -w)
set(TESSAROK_ZLIB_TARGET web_zlib)

set(TESSAROK_PLATFORM_INCLUDE ${CMAKE_SOURCE_DIR}/platform/include)
foreach(dir
    platform/common platform/raster platform/d3dx9/xfile platform/d3dx9/image platform/d3dx9
    platform/gl platform/d3d9 platform/win32 platform/dinput8 platform/host/web)
  add_subdirectory(${dir})
endforeach()
include(cmake/program.cmake)

add_executable(tessarok $<TARGET_OBJECTS:web_entry>)
# wasm-ld finds symbols in archives in any order: no link group needed.
target_link_libraries(tessarok PRIVATE tessarok_platform tessarok_program ${TESSAROK_PLATFORM_LIBS} host_web)
target_link_options(tessarok PRIVATE
  # The program's loop blocks; the host yields to the browser from inside it (in PollEvent,
  # WaitForVerticalBlank and MessageBox). ASYNCIFY instruments every function that may be on
  # the stack then, and takes every indirect call to be one that may: the program reaches
  # Present through the device's COM interface, so ASYNCIFY_IGNORE_INDIRECT would break it.
  # Leaving the rasteriser, the reader and the workers out by name (ASYNCIFY_REMOVE) changed
  # the frame time by less than the noise and the .wasm by 4 %, so everything is left in.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  ${_web_threads}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=2147483648
  # Windows never maps the first 64 KB, and the API tells atoms and resource numbers from
  # string pointers by that (MAKEINTATOM, MAKEINTRESOURCE); wasm data would start at 1 KB.
  -sGLOBAL_BASE=65536
  -sENVIRONMENT=web,worker
  --preload-file ${TESSAROK_DEMO_DIR}/Object@/Object)
set_target_properties(tessarok PROPERTIES OUTPUT_NAME ${_web_name}
  RUNTIME_OUTPUT_DIRECTORY ${TESSAROK_WEB_OUTPUT_DIR})
set_property(TARGET tessarok APPEND PROPERTY LINK_DEPENDS ${TESSAROK_DEMO_DIR}/Object/QuillastrovenLand.x)

# The reader with zlib's inflate on the real compressed test files, under node (tests/web).
if(NOT TESSAROK_WEB_THREADS)
  add_executable(xfile_web_check ${CMAKE_SOURCE_DIR}/tests/web/XFileWebCheck.cpp)
  target_link_libraries(xfile_web_check PRIVATE xfile)
  # Instantiated at once from the file: emscripten would fetch() it, which node cannot for a path.
  target_link_options(xfile_web_check PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
    -sWASM_ASYNC_COMPILATION=0)
endif()

configure_file(${CMAKE_SOURCE_DIR}/platform/host/web/index.html ${TESSAROK_WEB_OUTPUT_DIR}/index.html COPYONLY)

# Linux build: the program on our own platform layer.
option(TESSAROK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TESSAROK_TESTS "Build the tests" ON)

if(TESSAROK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)

if(TESSAROK_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
endif()

# Every folder of the platform layer, the tools and the tests brings its own CMakeLists.txt.
set(TESSAROK_PLATFORM_INCLUDE ${CMAKE_SOURCE_DIR}/platform/include)
set(TESSAROK_TESTDATA ${CMAKE_SOURCE_DIR}/tests/data/x CACHE PATH "Folder of third-party .x test files (tests/data/x/README.md)")

foreach(dir
    platform/common platform/raster platform/gl platform/d3dx9/xfile platform/d3dx9/image platform/d3dx9
    platform/d3d9 platform/win32 platform/dinput8 platform/host/sdl platform/host/headless)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()

include(cmake/program.cmake OPTIONAL)

file(GLOB tool_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
foreach(dir ${tool_dirs})
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()

# The fuzz targets (clang with TESSAROK_FUZZ=ON only; see tools/fuzz.sh).
if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.txt)
  add_subdirectory(fuzz)
endif()

if(TESSAROK_TESTS)
  file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${test_dirs})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endif()

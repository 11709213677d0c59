# The Windows program: the program's sources against the toolchain's own SDK headers and import
# libraries; nothing of platform/ takes part.
enable_language(RC)

add_executable(tessarok WIN32 ${PROGRAM_SOURCES} ${CMAKE_SOURCE_DIR}/app/tessarok.rc)
target_include_directories(tessarok PRIVATE ${CMAKE_SOURCE_DIR})
# SSE arithmetic, so that doubles and floats round as the program expects rather than in the
# x87's extended precision.
target_compile_options(tessarok PRIVATE -msse2 -mfpmath=sse -Wall -Wno-unused-parameter)
target_link_libraries(tessarok PRIVATE d3dx9_43 d3d9 dinput8 dxguid ole32 gdi32 user32)
# A self-contained program: no MinGW runtime DLLs beside it.
target_link_options(tessarok PRIVATE -static -static-libgcc -static-libstdc++)

# The program on the Linux platform layer.
#   tessarok_program   the program's own code (WinMain and everything it calls)
#   tessarok_platform  every platform library except the host; link one host beside it
#   tessarok           the viewer: program + platform + the SDL host + the entry point

add_library(tessarok_program STATIC ${PROGRAM_SOURCES})
target_include_directories(tessarok_program PUBLIC ${TESSAROK_PLATFORM_INCLUDE} PRIVATE ${CMAKE_SOURCE_DIR})

set(TESSAROK_PLATFORM_LIBS)
foreach(lib d3dx9 d3d9 gl_backend dinput8 win32 raster xfile d3dx_image tessarok_common)
  if(TARGET ${lib})
    list(APPEND TESSAROK_PLATFORM_LIBS ${lib})
  endif()
endforeach()

# The layers call each other both ways through the host seam, so the linker rescans the group.
add_library(tessarok_platform INTERFACE)
target_include_directories(tessarok_platform INTERFACE ${TESSAROK_PLATFORM_INCLUDE} ${CMAKE_SOURCE_DIR}/platform)
target_link_libraries(tessarok_platform INTERFACE Threads::Threads m)
if(TARGET PkgConfig::ISAL)
  target_link_libraries(tessarok_platform INTERFACE PkgConfig::ISAL)
endif()

# tessarok_link_program(TARGET HOST): link the program, the platform and one host into TARGET.
function(tessarok_link_program target host)
  target_link_libraries(${target} PRIVATE tessarok_platform
    "$<LINK_GROUP:RESCAN,tessarok_program,${TESSAROK_PLATFORM_LIBS_JOINED},${host}>")
endfunction()
string(REPLACE ";" "," TESSAROK_PLATFORM_LIBS_JOINED "${TESSAROK_PLATFORM_LIBS}")

# tessarok_link_platform(TARGET HOST): the platform and one host, without the program.
function(tessarok_link_platform target host)
  target_link_libraries(${target} PRIVATE tessarok_platform
    "$<LINK_GROUP:RESCAN,${TESSAROK_PLATFORM_LIBS_JOINED},${host}>")
endfunction()

if(TARGET host_sdl AND TARGET win32_entry)
  add_executable(tessarok $<TARGET_OBJECTS:win32_entry>)
  tessarok_link_program(tessarok host_sdl)
endif()

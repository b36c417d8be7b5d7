# The platform side: shared POSIX services, the headless, SDL and GTK backends, the executable.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xrender)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

function(vunt_platform_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

vunt_platform_library(vunt_posix posix)
find_package(Threads REQUIRED)
target_include_directories(vunt_posix PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(vunt_posix PUBLIC vunt_core PkgConfig::FREETYPE ${CMAKE_DL_LIBS}
                      Threads::Threads)

vunt_platform_library(vunt_headless headless)
target_link_libraries(vunt_headless PUBLIC vunt_core vunt_posix PkgConfig::PNG)

vunt_platform_library(vunt_sdl sdl)
target_link_libraries(vunt_sdl PUBLIC vunt_core vunt_posix vunt_gtk PkgConfig::SDL2
                      PkgConfig::SDL2_MIXER PkgConfig::VORBISFILE PkgConfig::X11)

# The GTK 3 backend: desktop message boxes and the setup dialog.
file(GLOB_RECURSE VUNT_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/gtk/*.cpp)
add_library(vunt_gtk STATIC ${VUNT_GTK_SOURCES})
target_include_directories(vunt_gtk PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vunt_gtk PUBLIC vunt_core PkgConfig::GTK3)

add_executable(vunt-screensaver ${CMAKE_SOURCE_DIR}/src/backends/Main.cpp)
target_link_libraries(vunt-screensaver PRIVATE vunt_headless vunt_sdl vunt_gtk)
set_target_properties(vunt-screensaver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Picture plug-ins (.spi) are built beside the executable, where an empty plug-in folder looks.
file(GLOB VUNT_PLUGIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugins/*.cpp)
if(VUNT_PLUGIN_SOURCES)
  add_library(vunt-pictures MODULE ${VUNT_PLUGIN_SOURCES})
  target_include_directories(vunt-pictures PRIVATE ${CMAKE_SOURCE_DIR}/include)
  find_package(JPEG REQUIRED)
  target_link_libraries(vunt-pictures PRIVATE PkgConfig::SDL2_IMAGE PkgConfig::SDL2 JPEG::JPEG PkgConfig::PNG
                        PkgConfig::TIFF PkgConfig::WEBP PkgConfig::HEIF PkgConfig::RSVG PkgConfig::ZLIB)
  set_target_properties(vunt-pictures PROPERTIES PREFIX "" SUFFIX ".spi"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(vunt-screensaver vunt-pictures)
endif()

# A writer of photo-like pictures of any size, for the picture tests and the benchmarks.
find_package(JPEG REQUIRED)
add_executable(make-test-photo ${CMAKE_SOURCE_DIR}/tools/make_test_photo.cpp)
target_link_libraries(make-test-photo PRIVATE JPEG::JPEG PkgConfig::PNG PkgConfig::TIFF
                      PkgConfig::WEBP PkgConfig::HEIF)
# Optimised in every build: the tests write pictures of tens of megapixels with it. Never
# sanitized: it is no code under test, and the HEVC encoder it drives leaks a block on exit.
target_compile_options(make-test-photo PRIVATE -O2 -fno-sanitize=all)
target_link_options(make-test-photo PRIVATE -fno-sanitize=all)

# The Windows programs: the Win32 backend, the headless backend over it and VuntScreenSaver.scr.
# The compiler's run-time is linked statically, so the .scr needs no DLL of it beside it; libgcrypt
# and libgpg-error (LGPL) come as DLLs instead, which a user may replace.
add_link_options(-static -static-libgcc -static-libstdc++)

# libgcrypt's and libgpg-error's DLLs, found beside their import libraries (lib/../bin), copied
# beside the .scr and the test programs, where Windows looks first for the DLLs a program needs.
get_filename_component(VUNT_MINGW_LIBDIR ${VUNT_GCRYPT_IMPORT} DIRECTORY)
set(VUNT_LGPL_DLLS)
foreach(dll IN ITEMS libgcrypt-20 libgpg-error-0)
  find_file(VUNT_DLL_${dll} ${dll}.dll HINTS ${VUNT_MINGW_LIBDIR}/../bin NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  list(APPEND VUNT_LGPL_DLLS ${VUNT_DLL_${dll}})
endforeach()
add_custom_target(vunt-lgpl-dlls ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VUNT_LGPL_DLLS} ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VUNT_LGPL_DLLS} ${CMAKE_BINARY_DIR}/tests
  COMMENT "Copying the libgcrypt and libgpg-error DLLs beside the programs")

function(vunt_win32_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0601)
endfunction()

# The Win32 services; the plug-in calls (PluginHost*.cpp) belong to vunt_win32_plugins.
file(GLOB VUNT_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/win32/*.cpp)
list(FILTER VUNT_WIN32_SOURCES EXCLUDE REGEX "/PluginHost[^/]*\\.cpp$")
vunt_win32_library(vunt_win32 ${VUNT_WIN32_SOURCES})
target_link_libraries(vunt_win32 PUBLIC vunt_core winmm windowscodecs ole32 shell32)

# The headless backend: the same sources as on Linux but its PNG files, which go through WIC.
file(GLOB VUNT_HEADLESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/headless/*.cpp)
list(FILTER VUNT_HEADLESS_SOURCES EXCLUDE REGEX "/Png\\.cpp$")
vunt_win32_library(vunt_headless ${VUNT_HEADLESS_SOURCES})
target_link_libraries(vunt_headless PUBLIC vunt_core vunt_win32)

# The desktop: GDI, DirectSound, MCI, the common dialogs and the shell's folder browser.
target_link_libraries(vunt_win32 PUBLIC gdi32 dsound comdlg32 uuid)

enable_language(RC)
add_executable(VuntScreenSaver WIN32 ${CMAKE_SOURCE_DIR}/src/backends/WinMain.cpp
               ${CMAKE_SOURCE_DIR}/src/backends/win32/VuntScreenSaver.rc)
target_link_libraries(VuntScreenSaver PRIVATE vunt_headless vunt_win32)
add_dependencies(VuntScreenSaver vunt-lgpl-dlls)
target_compile_definitions(VuntScreenSaver PRIVATE UNICODE _UNICODE)
# -municode: the entry is wWinMain, which hands over the command line as the system has it.
target_link_options(VuntScreenSaver PRIVATE -municode)
set_target_properties(VuntScreenSaver PROPERTIES OUTPUT_NAME VuntScreenSaver SUFFIX ".scr"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The picture plug-ins, their helper programs and the saver's plug-in calls, when present.
include(${CMAKE_SOURCE_DIR}/cmake/WindowsPlugins.cmake OPTIONAL)
if(TARGET vunt_win32_plugins)
  target_link_libraries(vunt_win32 PUBLIC vunt_win32_plugins)
  target_compile_definitions(vunt_win32 PRIVATE VUNT_WIN32_PLUGINS)
endif()

# The Win32 services' own checks, run under Wine by tests/wine_services.test.sh (not shipped).
if(VUNT_TESTS)
  add_executable(win32-services-test ${CMAKE_SOURCE_DIR}/tests/win32/win32_services_test.cpp)
  target_link_libraries(win32-services-test PRIVATE vunt_win32 vunt_core)
  set_target_properties(win32-services-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                        ${CMAKE_BINARY_DIR}/tests)
  # The Wine text test's boxes (tests/wine_text.test.sh) and the setup dialog's fit check.
  add_executable(text-boxes ${CMAKE_SOURCE_DIR}/tests/tools/text_boxes.cpp)
  target_link_libraries(text-boxes PRIVATE vunt_headless vunt_win32)
  add_executable(setup-fit-test ${CMAKE_SOURCE_DIR}/tests/win32/setup_fit_test.cpp)
  target_link_libraries(setup-fit-test PRIVATE vunt_win32 vunt_core)
  set_target_properties(text-boxes setup-fit-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                        ${CMAKE_BINARY_DIR}/tests)
endif()

# The settings page's stand-in for the preview test, run under Wine by tests/wine_preview.test.sh.
add_executable(preview-host ${CMAKE_SOURCE_DIR}/tests/win32/preview_host.cpp)
target_link_options(preview-host PRIVATE -municode)
set_target_properties(preview-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# Measures the installer's component names for tests/wine_installer.test.sh.
add_executable(installer-labels ${CMAKE_SOURCE_DIR}/tests/win32/installer_labels.cpp)
target_link_options(installer-labels PRIVATE -municode)
set_target_properties(installer-labels PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# Windows picture plug-ins: the helper programs that run plug-in DLLs, the saver's own WIC plug-in,
# the test plug-ins, and (64-bit) the saver's side of the helpers and its test program.
#
# Built once per width: the 64-bit configure (with the saver) and the 32-bit one
# (VUNT_WINDOWS_PLUGINS_ONLY, toolchain cmake/mingw-w64-i686.cmake). Each gives in its build folder
# vunt-plugin-host64.exe or vunt-plugin-host32.exe, vunt-pictures.spi of its width and
# test-plugins/*.spi; the shipped layout puts both helpers and the 64-bit vunt-pictures.spi beside
# the saver and the 32-bit one in x86/.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VUNT_WIN_BITS 64)
else()
  set(VUNT_WIN_BITS 32)
endif()
# Linked statically, so that no runtime DLL of the compiler has to ship beside the programs.
set(VUNT_WIN_STATIC -static -static-libgcc -static-libstdc++)
# Every target here builds clean with the project's warnings, whichever configure includes it.
function(vunt_win_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

add_executable(vunt-plugin-host${VUNT_WIN_BITS}
               ${CMAKE_SOURCE_DIR}/src/backends/win32/plugin-host/PluginHostMain.cpp)
target_include_directories(vunt-plugin-host${VUNT_WIN_BITS}
                           PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
target_link_options(vunt-plugin-host${VUNT_WIN_BITS} PRIVATE ${VUNT_WIN_STATIC} -municode)
vunt_win_warnings(vunt-plugin-host${VUNT_WIN_BITS})
set_target_properties(vunt-plugin-host${VUNT_WIN_BITS} PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# A plug-in DLL: NAME.spi in FOLDER, its exports undecorated (32-bit __stdcall names carry @N).
function(vunt_win_plugin name output folder)
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_link_options(${name} PRIVATE ${VUNT_WIN_STATIC})
  vunt_win_warnings(${name})
  if(VUNT_WIN_BITS EQUAL 32)
    target_link_options(${name} PRIVATE -Wl,--kill-at)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".spi" OUTPUT_NAME ${output}
                        LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()

vunt_win_plugin(vunt-pictures-wic vunt-pictures ${CMAKE_BINARY_DIR}
                ${CMAKE_SOURCE_DIR}/plugins/win32/vunt_pictures_wic.cpp
                ${CMAKE_SOURCE_DIR}/plugins/win32/HandleStream.cpp
                ${CMAKE_SOURCE_DIR}/plugins/win32/StreamOrientation.cpp
                ${CMAKE_SOURCE_DIR}/plugins/Orientation.cpp
                ${CMAKE_SOURCE_DIR}/plugins/Refusal.cpp)
# The orientation and refusal code is the Linux plug-in's own, portable C++.
target_include_directories(vunt-pictures-wic PRIVATE ${CMAKE_SOURCE_DIR}/plugins)
target_link_libraries(vunt-pictures-wic PRIVATE windowscodecs ole32 uuid)

if(NOT DEFINED VUNT_TESTS OR VUNT_TESTS)
  foreach(plugin hostile noexport)
    vunt_win_plugin(test-plugin-${plugin} ${plugin} ${CMAKE_BINARY_DIR}/test-plugins
                    ${CMAKE_SOURCE_DIR}/tests/win32/plugins/${plugin}.cpp)
  endforeach()
  # Calls the WIC plug-in of its own width in its own process: refusal reasons, the memory forms.
  add_executable(vunt-wic-calls-test${VUNT_WIN_BITS}
                 ${CMAKE_SOURCE_DIR}/tests/win32/wic_calls_test.cpp)
  target_include_directories(vunt-wic-calls-test${VUNT_WIN_BITS}
                             PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(vunt-wic-calls-test${VUNT_WIN_BITS} PRIVATE windowscodecs ole32 uuid)
  target_link_options(vunt-wic-calls-test${VUNT_WIN_BITS} PRIVATE ${VUNT_WIN_STATIC})
  vunt_win_warnings(vunt-wic-calls-test${VUNT_WIN_BITS})
  set_target_properties(vunt-wic-calls-test${VUNT_WIN_BITS} PROPERTIES
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

if(VUNT_WIN_BITS EQUAL 64)
  file(GLOB VUNT_WIN32_PLUGIN_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/backends/win32/PluginHost*.cpp)
  add_library(vunt_win32_plugins STATIC ${VUNT_WIN32_PLUGIN_SOURCES})
  target_include_directories(vunt_win32_plugins PUBLIC ${CMAKE_SOURCE_DIR}/src)
  vunt_win_warnings(vunt_win32_plugins)
  if(NOT DEFINED VUNT_TESTS OR VUNT_TESTS)
    # Drives the helpers' start, ready and finish calls under Wine (tests/wine_plugins.test.sh).
    add_executable(vunt-plugin-host-test ${CMAKE_SOURCE_DIR}/tests/win32/plugin_host_test.cpp)
    target_link_libraries(vunt-plugin-host-test PRIVATE vunt_win32_plugins)
    target_link_options(vunt-plugin-host-test PRIVATE ${VUNT_WIN_STATIC})
    vunt_win_warnings(vunt-plugin-host-test)
    # Decodes pictures through the helpers with the WIC plug-in of both widths.
    add_executable(vunt-wic-pictures-test ${CMAKE_SOURCE_DIR}/tests/win32/wic_pictures_test.cpp)
    target_link_libraries(vunt-wic-pictures-test PRIVATE vunt_win32_plugins)
    target_link_options(vunt-wic-pictures-test PRIVATE ${VUNT_WIN_STATIC})
    vunt_win_warnings(vunt-wic-pictures-test)
    # A helper that sends the replies the test names, to see the saver check each.
    add_executable(vunt-fake-plugin-host ${CMAKE_SOURCE_DIR}/tests/win32/fake_plugin_host.cpp)
    target_include_directories(vunt-fake-plugin-host PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_options(vunt-fake-plugin-host PRIVATE ${VUNT_WIN_STATIC} -municode)
    vunt_win_warnings(vunt-fake-plugin-host)
    set_target_properties(vunt-plugin-host-test vunt-wic-pictures-test vunt-fake-plugin-host
                          PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
endif()

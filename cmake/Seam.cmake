# Keeps the core honest: its include path shadows the platform headers with ones that fail to compile.
set(VUNT_POISON_DIR ${CMAKE_BINARY_DIR}/poison)
set(VUNT_POISONED
  SDL.h SDL2/SDL.h SDL2/SDL_mixer.h SDL2/SDL_image.h SDL2/SDL_video.h
  X11/Xlib.h X11/Xutil.h X11/X.h X11/extensions/dpms.h
  gtk/gtk.h gdk/gdk.h glib.h
  dlfcn.h dirent.h fcntl.h sys/file.h sys/stat.h sys/mman.h
  windows.h winbase.h windef.h winuser.h wingdi.h mmsystem.h objbase.h wincodec.h shlobj.h
  shellapi.h winsock2.h)
foreach(h IN LISTS VUNT_POISONED)
  file(WRITE ${VUNT_POISON_DIR}/${h}
    "#error \"the core must not include <${h}>: reach the platform through platform/Platform.h\"\n")
endforeach()

# Every core library gets the poisoned headers ahead of the system's and the src/ root.
function(vunt_core_target target)
  target_include_directories(${target} BEFORE PRIVATE ${VUNT_POISON_DIR})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

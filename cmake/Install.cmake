# Install rules: the saver with its plug-in, the man page, the hosts' files (debian/ packages what
# they install).
include(GNUInstallDirs)

# The executable and its plug-in share one private folder under libexec (the saver lists its own
# folder for plug-ins); the command in the bin folder is a relative link to it. The marker file
# tells the saver it is an installed copy, whose settings live in the user's configuration folder.
set(VUNT_INSTALL_PKGLIBDIR ${CMAKE_INSTALL_LIBEXECDIR}/vunt-screensaver)
install(TARGETS vunt-screensaver RUNTIME DESTINATION ${VUNT_INSTALL_PKGLIBDIR})
if(TARGET vunt-pictures)
  install(TARGETS vunt-pictures LIBRARY DESTINATION ${VUNT_INSTALL_PKGLIBDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/installed-copy DESTINATION ${VUNT_INSTALL_PKGLIBDIR}
        RENAME vunt-screensaver.installed)
file(RELATIVE_PATH VUNT_BIN_TO_EXE /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${VUNT_INSTALL_PKGLIBDIR}/vunt-screensaver)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(CREATE_LINK \"${VUNT_BIN_TO_EXE}\" \"\${bindir}/vunt-screensaver\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/vunt-screensaver -> ${VUNT_BIN_TO_EXE}\")
")

# The message catalogs where gettext's tools and a distribution's look for them; the program reads
# its own compiled-in copy of the same bytes.
install(FILES ${VUNT_CATALOG_en} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/en/LC_MESSAGES
        RENAME vunt-screensaver.mo)

# The manual page and the changelog (debian/changelog, dated by its entries, not by the build; the
# package is native, so by Debian's rule its only changelog is named changelog.gz) go gzipped
# (gzip -n: no name or time in the header), made with the executable, since `make install` builds
# that target alone.
set(VUNT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vunt-screensaver)
configure_file(${CMAKE_SOURCE_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/changelog COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/vunt-screensaver.6 ${CMAKE_BINARY_DIR}/vunt-screensaver.6 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/vunt-screensaver.6.gz ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nfk ${CMAKE_BINARY_DIR}/vunt-screensaver.6 ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/vunt-screensaver.6 ${CMAKE_BINARY_DIR}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(vunt-docs ALL DEPENDS ${CMAKE_BINARY_DIR}/vunt-screensaver.6.gz
                                        ${CMAKE_BINARY_DIR}/changelog.gz)
add_dependencies(vunt-screensaver vunt-docs)
install(FILES ${CMAKE_BINARY_DIR}/vunt-screensaver.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${VUNT_DOC_DIR})

# xscreensaver reads hack entries from /usr/share/xscreensaver/config only, and names an entry of
# a plain programs line from the X resource hacks.NAME.name: Debian's X session merges the files
# of /etc/X11/Xresources into the resources at login.
install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# The system configuration folder by GNUInstallDirs' rule, for the prefix of the install itself.
install(CODE "
  set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(etc /etc)
  endif()
  file(INSTALL \"${CMAKE_SOURCE_DIR}/data/vunt-screensaver.Xresources\"
       DESTINATION \"\${etc}/X11/Xresources\" RENAME vunt-screensaver)
")
install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver-setup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# xscreensaver and mate-screensaver look for hacks in libexec/xscreensaver: a relative link there
# leads to the executable.
file(RELATIVE_PATH VUNT_HACKDIR_TO_EXE /prefix/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
     /prefix/${VUNT_INSTALL_PKGLIBDIR}/vunt-screensaver)
install(CODE "
  set(hackdir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\")
  file(MAKE_DIRECTORY \"\${hackdir}\")
  file(CREATE_LINK \"${VUNT_HACKDIR_TO_EXE}\" \"\${hackdir}/vunt-screensaver\" SYMBOLIC)
  message(STATUS \"Installing: \${hackdir}/vunt-screensaver -> ${VUNT_HACKDIR_TO_EXE}\")
")

# The xsecurelock module. xsecurelock starts it by a path, or by its bare name from its helper
# folder: a path leads to the saver of the same tree (a staged or moved install), a bare name to
# the install's own path, written into the module when it is installed (without DESTDIR).
file(RELATIVE_PATH VUNT_MODULE_TO_BIN /prefix/${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock
     /prefix/${CMAKE_INSTALL_BINDIR})
install(CODE "
  set(VUNT_MODULE_TO_BIN \"${VUNT_MODULE_TO_BIN}\")
  set(VUNT_INSTALLED_SAVER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vunt-screensaver\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/saver_vunt-screensaver.in\"
                 \"${CMAKE_BINARY_DIR}/module/saver_vunt-screensaver\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/module/saver_vunt-screensaver\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock\"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
")

# A quick binary package by `cpack` in a build folder (the real one is debian/'s): name, version
# and maintainer from the project.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vunt-screensaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VUNT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VUNT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A full-screen retro screen saver: a 320 x 240 picture of 16-bit pixels\n\
scaled up with square pixels, with background pictures, a typewriter\n\
window, a wire-frame model, random screen effects and background music.\n\
It runs by hand, under xscreensaver, xsecurelock, xss-lock and the MATE\n\
screen saver.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock | mate-screensaver | xss-lock")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/conffiles)
file(WRITE ${CMAKE_BINARY_DIR}/conffiles "/etc/X11/Xresources/vunt-screensaver\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

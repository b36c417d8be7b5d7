# Install rules and the Debian package: the saver with its plug-in, the man page, the hosts' files.
include(GNUInstallDirs)

# The executable and its plug-in share one library folder (the saver lists its own folder for
# plug-ins); the command in the bin folder is a relative link to it. The marker file tells the
# saver it is an installed copy, whose settings live in the user's configuration folder.
set(VUNT_INSTALL_PKGLIBDIR ${CMAKE_INSTALL_LIBDIR}/vunt-screensaver)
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

install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(FILES ${CMAKE_SOURCE_DIR}/data/vunt-screensaver-setup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The module finds the saver relative to itself, so a staged or relocated install works too.
file(RELATIVE_PATH VUNT_MODULE_TO_BIN /prefix/${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock
     /prefix/${CMAKE_INSTALL_BINDIR})
configure_file(${CMAKE_SOURCE_DIR}/data/saver_vunt-screensaver.in
               ${CMAKE_BINARY_DIR}/saver_vunt-screensaver @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/saver_vunt-screensaver DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vunt-screensaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vunt Screen Saver developers <vunt-screensaver@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "retro full-screen screen saver")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A full-screen retro screen saver: a 320 x 240 picture of 16-bit pixels scaled up\n\
with square pixels, with background pictures, a typewriter window, a wire-frame model,\n\
random screen effects and background music. Runs by hand, under xscreensaver,\n\
xsecurelock, xss-lock, and the MATE and Xfce screen savers.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock | xss-lock")
set(CPACK_STRIP_FILES ON)
include(CPack)

# Installing and packaging the program: on Linux the freedesktop layout
# (program, desktop entry, icons, AppStream metadata) and a Debian package;
# on Windows a zip of the .exe and its read-me. Both by CPack from the
# build folder: `cpack -G DEB` or `cpack -G ZIP`.
set(DESKLOOP_APP_ID io.github.deskloop.deskloop)

set(CPACK_PACKAGE_NAME deskloop)
set(CPACK_PACKAGE_VENDOR "The deskloop developers")
set(CPACK_PACKAGE_CONTACT "The deskloop developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")

if(WIN32)
  install(TARGETS deskloop RUNTIME DESTINATION .)
  # Notepad on older Windows wants CRLF, and the mark at the start to read UTF-8.
  configure_file(packaging/windows/readme.txt readme.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/readme.txt DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  include(CPack)
elseif(DESKLOOP_LINUX)
  include(GNUInstallDirs)
  install(TARGETS deskloop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  configure_file(packaging/linux/deskloop.desktop.in ${DESKLOOP_APP_ID}.desktop @ONLY)
  configure_file(packaging/linux/deskloop.metainfo.xml.in ${DESKLOOP_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${DESKLOOP_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${DESKLOOP_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon is drawn from the button's glyph at build time.
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_executable(deskloop-make-icon packaging/icon/make_icon.cpp)
  target_link_libraries(deskloop-make-icon PRIVATE deskloop_core Qt6::Gui deskloop_warnings)
  set(_deskloop_icons "")
  foreach(size 16 32 48 64 128 256)
    set(_png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${DESKLOOP_APP_ID}.png)
    add_custom_command(OUTPUT ${_png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}x${size}
                       COMMAND deskloop-make-icon ${size} ${_png}
                       DEPENDS deskloop-make-icon VERBATIM)
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND _deskloop_icons ${_png})
  endforeach()
  add_custom_target(deskloop-icons ALL DEPENDS ${_deskloop_icons})

  set(CPACK_GENERATOR DEB)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION video)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The interface is Japanese: without a font that has its glyphs, "追加",
  # "クリア" and "壁紙ビデオ" are boxes, and a minimal install has none.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic | fonts-ipaexfont-gothic | fonts-takao-gothic")
  # Qt's own texts (the file dialog's) in the desktop's language.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
  set(CPACK_PACKAGE_DESCRIPTION [[
deskloop plays a list of media files one after another, over and over, in
an embedded player (libmpv). While its wallpaper box is checked, the playing
video covers the desktop behind the icons, and the wallpaper and desktop
colour are put back afterwards. The interface is Japanese.]])
  include(CPack)
endif()

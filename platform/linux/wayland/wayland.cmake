# The picture on Wayland desktops (wayland/): built when libwayland's client
# library, its scanner and wayland-protocols are found; else left out, and
# the program keeps the X11 behaviour everywhere.
option(DESKLOOP_WAYLAND "Build the wallpaper on Wayland desktops when its libraries are found" ON)
set(DESKLOOP_HAS_WAYLAND OFF)
if(DESKLOOP_WAYLAND)
  pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
  pkg_check_modules(WAYLAND_PROTOCOLS QUIET wayland-protocols)
  pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  find_program(WAYLAND_SCANNER wayland-scanner)
  set(_missing "")
  if(NOT WAYLAND_CLIENT_FOUND)
    list(APPEND _missing "wayland-client (libwayland-dev)")
  endif()
  if(NOT WAYLAND_SCANNER)
    list(APPEND _missing "wayland-scanner (libwayland-bin)")
  endif()
  foreach(_xml stable/xdg-shell/xdg-shell.xml unstable/xdg-output/xdg-output-unstable-v1.xml)
    if(NOT WAYLAND_PROTOCOLS_DIR OR NOT EXISTS ${WAYLAND_PROTOCOLS_DIR}/${_xml})
      get_filename_component(_name ${_xml} NAME)
      list(APPEND _missing "${_name} (wayland-protocols)")
    endif()
  endforeach()
  if(_missing)
    string(JOIN ", " _missing_text ${_missing})
    message(STATUS "deskloop: the Wayland wallpaper is left out: ${_missing_text} not found")
  else()
    set(DESKLOOP_HAS_WAYLAND ON)
    message(STATUS "deskloop: the Wayland wallpaper is built (layer shell)")
  endif()
else()
  message(STATUS "deskloop: the Wayland wallpaper is left out (DESKLOOP_WAYLAND=OFF)")
endif()

if(DESKLOOP_HAS_WAYLAND)
  enable_language(C)
  set(_gen ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${_gen})
  set(_layer_xml ${CMAKE_CURRENT_SOURCE_DIR}/wayland/wlr-layer-shell-unstable-v1.xml)
  set(_xdg_xml ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
  add_custom_command(
    OUTPUT ${_gen}/wlr-layer-shell-unstable-v1-client-protocol.h
           ${_gen}/wlr-layer-shell-unstable-v1-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${_layer_xml}
            ${_gen}/wlr-layer-shell-unstable-v1-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${_layer_xml} ${_gen}/wlr-layer-shell-unstable-v1-protocol.c
    DEPENDS ${_layer_xml} VERBATIM)
  # The layer shell's code refers to xdg_popup_interface.
  add_custom_command(
    OUTPUT ${_gen}/xdg-shell-protocol.c
    COMMAND ${WAYLAND_SCANNER} private-code ${_xdg_xml} ${_gen}/xdg-shell-protocol.c
    DEPENDS ${_xdg_xml} VERBATIM)
  # The outputs' places in the desktop, to find the primary screen's.
  set(_xdg_output_xml ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml)
  add_custom_command(
    OUTPUT ${_gen}/xdg-output-unstable-v1-client-protocol.h ${_gen}/xdg-output-unstable-v1-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${_xdg_output_xml}
            ${_gen}/xdg-output-unstable-v1-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${_xdg_output_xml} ${_gen}/xdg-output-unstable-v1-protocol.c
    DEPENDS ${_xdg_output_xml} VERBATIM)
  # A fractional scale drawn at the output's own pixels (wayland-protocols
  # 1.31 and later): the preferred scale, and the viewport that takes the
  # larger buffer to the surface's size.
  set(_fraction_xml ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml)
  set(_viewporter_xml ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml)
  set(_fraction_code "")
  if(EXISTS ${_fraction_xml} AND EXISTS ${_viewporter_xml})
    foreach(_xml ${_fraction_xml} ${_viewporter_xml})
      get_filename_component(_name ${_xml} NAME_WE)
      add_custom_command(
        OUTPUT ${_gen}/${_name}-client-protocol.h ${_gen}/${_name}-protocol.c
        COMMAND ${WAYLAND_SCANNER} client-header ${_xml} ${_gen}/${_name}-client-protocol.h
        COMMAND ${WAYLAND_SCANNER} private-code ${_xml} ${_gen}/${_name}-protocol.c
        DEPENDS ${_xml} VERBATIM)
      list(APPEND _fraction_code ${_gen}/${_name}-protocol.c ${_gen}/${_name}-client-protocol.h)
    endforeach()
    message(STATUS "deskloop: the Wayland wallpaper draws fractional scales (fractional-scale-v1, viewporter)")
  else()
    message(STATUS "deskloop: the Wayland wallpaper draws fractional scales at the next integer: fractional-scale-v1.xml not found")
  endif()
  # C: the scanner's header names a parameter "namespace".
  add_library(deskloop_wayland_protocols OBJECT
    ${_gen}/wlr-layer-shell-unstable-v1-protocol.c
    ${_gen}/xdg-shell-protocol.c
    ${_gen}/xdg-output-unstable-v1-protocol.c
    wayland/layer_shell.c
    ${_gen}/wlr-layer-shell-unstable-v1-client-protocol.h
    ${_gen}/xdg-output-unstable-v1-client-protocol.h
    ${_fraction_code})
  target_include_directories(deskloop_wayland_protocols PRIVATE ${_gen})
  target_link_libraries(deskloop_wayland_protocols PRIVATE PkgConfig::WAYLAND_CLIENT)
  set_target_properties(deskloop_wayland_protocols PROPERTIES POSITION_INDEPENDENT_CODE ON)

  target_sources(deskloop_linux PRIVATE
    wayland/layer_wallpaper.cpp
    wayland/shm_buffer.cpp
    wayland/wayland_desktop.cpp
    $<TARGET_OBJECTS:deskloop_wayland_protocols>)
  target_include_directories(deskloop_linux PRIVATE ${_gen})
  add_dependencies(deskloop_linux deskloop_wayland_protocols)
  target_compile_definitions(deskloop_linux PUBLIC DESKLOOP_WAYLAND=1)
  if(_fraction_code)
    set_source_files_properties(wayland/layer_wallpaper.cpp PROPERTIES
      COMPILE_DEFINITIONS DESKLOOP_FRACTIONAL_SCALE=1)
  endif()
  target_link_libraries(deskloop_linux PUBLIC PkgConfig::WAYLAND_CLIENT)
endif()

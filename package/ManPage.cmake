# Installs a manual page of the current folder compressed, as Debian Policy asks; gzip -n
# leaves out the name and time, so that every build gives the same bytes.
find_program(KELVANE_GZIP gzip REQUIRED)
include(GNUInstallDirs)

function(kelvane_man_page page section)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${KELVANE_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
    VERBATIM)
  add_custom_target(man_${page} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

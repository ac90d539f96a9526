# Installation: the three programs into bin/ (each gt_subsystem entry installs its own) and a
# manual page for each into share/man/man1/, with the README and the licence as documentation.
include(GNUInstallDirs)

foreach(program IN LISTS programs)
  install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

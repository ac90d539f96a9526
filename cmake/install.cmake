# Installation: the three programs into bin/ (each gt_subsystem entry installs its own), their
# manual pages compressed into share/man/man1/ and the shared glyphtangle(5) and glyphtangle(7)
# into man5/ and man7/, the systemd units of the two scheduled jobs (and the bulletins' path
# unit) into lib/systemd/system/, and into share/doc/glyphtangle-tools/ the README with the
# operator's guide and its pictures, the copyright file, the change log and the examples.
include(GNUInstallDirs)

# Compressed as Debian wants them: the best compression, no name or time stamp in the header.
set(gt_compressed)
function(gt_gzip source destination)
  set(output ${CMAKE_BINARY_DIR}/compressed/${destination})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
    COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(gt_compressed ${gt_compressed} ${output} PARENT_SCOPE)
endfunction()

foreach(program IN LISTS programs)
  gt_gzip(${CMAKE_SOURCE_DIR}/man/${program}.1 ${program}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/compressed/${program}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# What the three share: the files and their form in section 5, how the programs behave in 7.
foreach(section 5 7)
  gt_gzip(${CMAKE_SOURCE_DIR}/man/glyphtangle.${section} glyphtangle.${section}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/compressed/glyphtangle.${section}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
# The change log in the form that Debian's tools read, made from CHANGELOG.md.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${CMAKE_BINARY_DIR}/changelog -DPACKAGE=${PROJECT_NAME}
          "-DMAINTAINER=${GT_MAINTAINER}" -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  VERBATIM)
gt_gzip(${CMAKE_BINARY_DIR}/changelog changelog.gz)
add_custom_target(compressed_documents ALL DEPENDS ${gt_compressed})

# The operator's documents only, at the places the README's links give them, with every file that
# they link (the install check holds them to it): the developers' guide and the performance
# figures stay in the source tree.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/operators.md ${CMAKE_SOURCE_DIR}/docs/bulletin.png
              ${CMAKE_SOURCE_DIR}/docs/fame.png ${CMAKE_SOURCE_DIR}/docs/standings.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The units and the example crontab name the installed programs by their full paths, filled in
# here for the configured prefix. The units go to lib/systemd/system under the prefix (never a
# multiarch library directory), where systemd looks for them under /usr and /usr/local.
set(gt_unit_directory lib/systemd/system)
set(GT_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(gt_path_files)  # installed files that name the programs, relative to the prefix
# Both services run in the same sandbox, kept in one place.
set(gt_sandbox ${CMAKE_SOURCE_DIR}/packaging/systemd/sandbox.conf)
file(READ ${gt_sandbox} GT_UNIT_SANDBOX)
string(STRIP "${GT_UNIT_SANDBOX}" GT_UNIT_SANDBOX)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gt_sandbox})
foreach(unit glyphtangle-bulletin@.service glyphtangle-maint@.service)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/${unit}.in
                 ${CMAKE_BINARY_DIR}/systemd/${unit} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/systemd/${unit} DESTINATION ${gt_unit_directory})
  list(APPEND gt_path_files ${gt_unit_directory}/${unit})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/systemd/glyphtangle-bulletin@.timer
              ${CMAKE_SOURCE_DIR}/packaging/systemd/glyphtangle-bulletin@.path
              ${CMAKE_SOURCE_DIR}/packaging/systemd/glyphtangle-maint@.timer
        DESTINATION ${gt_unit_directory})
configure_file(${CMAKE_SOURCE_DIR}/examples/crontab.in ${CMAKE_BINARY_DIR}/examples/crontab
               @ONLY)
# The example game of the README's quick start and picture: its configuration and its roster.
install(FILES ${CMAKE_SOURCE_DIR}/examples/gtbull.cfg ${CMAKE_SOURCE_DIR}/examples/player.dat
              ${CMAKE_BINARY_DIR}/examples/crontab
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The data files as gtinit writes them, to put back one that was lost without blanking the other.
install(FILES ${CMAKE_SOURCE_DIR}/examples/empty/hiscore.dat
              ${CMAKE_SOURCE_DIR}/examples/empty/player.dat
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/empty)
list(APPEND gt_path_files ${CMAKE_INSTALL_DOCDIR}/examples/crontab)

# An install into another prefix than the configured one (`cmake --install --prefix`, or the
# Debian package's /usr) fills the paths in again for that prefix, so that the units never name
# programs that are not there. A relocatable archive keeps the configured prefix.
install(CODE "set(GT_CONFIGURED_BINDIR \"${CMAKE_INSTALL_FULL_BINDIR}\")
set(GT_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(GT_PATH_FILES \"${gt_path_files}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/fill_installed_paths.cmake)

# Runs at install time, after the files that name the programs are in place: points them at the
# programs' directory under the prefix of this install when it is not the configured one.
# Given: GT_CONFIGURED_BINDIR, GT_INSTALL_BINDIR (as configured, relative or absolute) and
# GT_PATH_FILES (installed files, relative to the prefix).
if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()  # an archive being packed: its prefix is a staging directory, not where it goes
endif()
if(IS_ABSOLUTE "${GT_INSTALL_BINDIR}")
  set(bindir "${GT_INSTALL_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${GT_INSTALL_BINDIR}")
endif()
if(bindir STREQUAL GT_CONFIGURED_BINDIR)
  return()
endif()
foreach(file IN LISTS GT_PATH_FILES)
  set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${file}")
  file(READ "${installed}" text)
  string(REPLACE "${GT_CONFIGURED_BINDIR}/" "${bindir}/" text "${text}")
  file(WRITE "${installed}" "${text}")
endforeach()

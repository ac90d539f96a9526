# Packages of the installed tree: `cpack` in a release build directory makes a .tar.gz and a .deb.
set(CPACK_PACKAGE_NAME glyphtangle-tools)
set(CPACK_PACKAGE_VENDOR "Glyphtangle tools authors")
set(CPACK_PACKAGE_CONTACT "${GT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
# Strips what plain stripping leaves (the compiler's notes and comments), as Debian's tools do.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_packaged.cmake)
set(CPACK_GT_STRIP ${CMAKE_STRIP})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Tools that a game server's operator runs from a schedule, installed in /usr/bin where cron's
# PATH finds them; the game itself is not in the package, so not "games".
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first; the long text keeps its line breaks, each line within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "gtbull writes the top-ten bulletins of the current playing period of the\n\
Glyphtangle score game (one ANSI coloured, one plain), maint closes a\n\
playing period and gtinit creates the empty data files. They share\n\
player.dat and hiscore.dat byte for byte with the game, which may run\n\
beside them under an emulator in the same directory. systemd units run\n\
the bulletins and the close-out of a game directory on a schedule.")
find_program(GT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # The programs carry the C++ run-time library and link only the C library dynamically.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()

# Maintainer scripts in the Debian way for template units: stop the instances on removal, remove
# their enablement links on purge, reload systemd after both.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

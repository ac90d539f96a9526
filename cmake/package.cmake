# Packages of the installed tree: `cpack` in a release build directory makes a .tar.gz and a .deb.
set(CPACK_PACKAGE_NAME glyphtangle-tools)
set(CPACK_PACKAGE_VENDOR "Glyphtangle tools authors")
set(CPACK_PACKAGE_CONTACT "Glyphtangle tools maintainers <maintainers@glyphtangle.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first and lays the long text out as the control file wants it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "gtbull writes the top-ten bulletins of the current playing period (one ANSI coloured, one \
plain), maint closes a playing period and gtinit creates the empty data files. They share \
player.dat and hiscore.dat byte for byte with the game, which may run beside them under an \
emulator in the same directory.")
find_program(GT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # The programs carry the C++ run-time library and link only the C library dynamically.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()

include(CPack)

# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which the C++
# standard library's threads need). Everything links statically: the programs need no DLL besides
# the system's. ctest starts each test through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each test program starts through cmake/wine_run.sh, in the build tree's own Wine prefix with one
# server for the whole test run. Its tests are listed as ctest starts, not during the build: the
# build runs no Wine at all, so that nothing of Wine's is left running behind it.
find_program(GT_WINE NAMES wine wine64)
if(GT_WINE)
  get_filename_component(gt_wine_run ${CMAKE_CURRENT_LIST_DIR}/../wine_run.sh ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${gt_wine_run} ${CMAKE_BINARY_DIR}/wine)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

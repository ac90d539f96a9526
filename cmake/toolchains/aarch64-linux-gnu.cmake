# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu. Everything links
# statically, so qemu-aarch64 runs the programs and the tests without an ARM system root; ctest
# starts each test through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(GT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(GT_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GT_QEMU_AARCH64})
endif()

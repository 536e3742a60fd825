# What the cross toolchains share: Debian's cross compiler and target libraries for the
# processor that the including file names, and qemu-user to run the tests through ctest.
set(CMAKE_SYSTEM_NAME Linux)
set(KURSWANDLER_CROSS_ROOT /usr/${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH ${KURSWANDLER_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KURSWANDLER_CROSS_QEMU};-L;${KURSWANDLER_CROSS_ROOT})

# Cross-builds for 32-bit x86: no 128-bit integer type, so every wide step takes the
# portable path, while long double is the x87 format and the hardware reference runs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KURSWANDLER_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

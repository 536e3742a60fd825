# Cross-builds for 64-bit ARM, where long double is not the x87 format; the tests run
# under qemu-user through ctest.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KURSWANDLER_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

# Cross-builds for IBM Z, a big-endian processor whose long double is the 128-bit IEEE
# format; the tests run under qemu-user through ctest.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KURSWANDLER_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

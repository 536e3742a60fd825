# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# Qt's threads need). Used for the static Qt and for the program alike; the static Qt is
# found through CMAKE_PREFIX_PATH, outside the compiler's root. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The executables carry the compiler's own runtime (libgcc, libstdc++, winpthread), so
# they need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KURSWANDLER_WINE64 NAMES wine64 wine PATHS /usr/lib/wine)
  if(KURSWANDLER_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KURSWANDLER_WINE64})
  endif()
endif()

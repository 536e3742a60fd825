# The warning set of the project's own code, for every target in the including directory
# and below; KURSWANDLER_WERROR (the test command sets it) makes each warning an error.
# Included only where this is the top-level project: a project that adds the library
# with add_subdirectory keeps its own flags.
option(KURSWANDLER_WERROR "Treat every compiler warning as an error" OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(KURSWANDLER_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(KURSWANDLER_WERROR)
    list(APPEND KURSWANDLER_WARNING_FLAGS -Werror)
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${KURSWANDLER_WARNING_FLAGS}>")
elseif(MSVC)
  add_compile_options(/W4 $<$<BOOL:${KURSWANDLER_WERROR}>:/WX>)
endif()

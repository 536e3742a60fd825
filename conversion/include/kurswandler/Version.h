// The library's version, the language standard its interface needs, and the mark of what
// a shared build exports. The version is the CMake project's; configuring refuses a
// mismatch.
#pragma once

#define KURSWANDLER_CONVERSION_VERSION_MAJOR 1
#define KURSWANDLER_CONVERSION_VERSION_MINOR 0
#define KURSWANDLER_CONVERSION_VERSION_PATCH 0
#define KURSWANDLER_CONVERSION_VERSION_TWEAK 0
#define KURSWANDLER_CONVERSION_VERSION_STRING "1.0.0.0"
// One number that grows with every release, for #if: 1.2.3.4 is 1020304.
#define KURSWANDLER_CONVERSION_VERSION                                                             \
  (KURSWANDLER_CONVERSION_VERSION_MAJOR * 1000000 + KURSWANDLER_CONVERSION_VERSION_MINOR * 10000 + \
   KURSWANDLER_CONVERSION_VERSION_PATCH * 100 + KURSWANDLER_CONVERSION_VERSION_TWEAK)

// MSVC keeps __cplusplus at 199711L unless told otherwise; _MSVC_LANG is its real value.
#if defined(_MSVC_LANG) && _MSVC_LANG > __cplusplus
#define KURSWANDLER_CONVERSION_CPLUSPLUS _MSVC_LANG
#else
#define KURSWANDLER_CONVERSION_CPLUSPLUS __cplusplus
#endif
// Below C++20 this is the one error a user sees: the declarations are C++17 (and hidden
// from anything older), so that no error from inside them follows it.
#if KURSWANDLER_CONVERSION_CPLUSPLUS < 202002L
#error "kurswandler-conversion needs C++20: compile with -std=c++20 or later"
#endif
#if KURSWANDLER_CONVERSION_CPLUSPLUS >= 201703L
#define KURSWANDLER_CONVERSION_DECLARATIONS 1
#endif

// A shared build exports the interface and nothing else; a static build has nothing to
// mark. KURSWANDLER_CONVERSION_SHARED is set for the library's users by its CMake target
// and pkg-config file when it was built shared (on Windows it chooses dllimport).
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(KURSWANDLER_CONVERSION_BUILDING) && defined(KURSWANDLER_CONVERSION_SHARED)
#define KURSWANDLER_CONVERSION_EXPORT __declspec(dllexport)
#elif defined(KURSWANDLER_CONVERSION_SHARED)
#define KURSWANDLER_CONVERSION_EXPORT __declspec(dllimport)
#else
#define KURSWANDLER_CONVERSION_EXPORT
#endif
#elif defined(__GNUC__)
#define KURSWANDLER_CONVERSION_EXPORT __attribute__((visibility("default")))
#else
#define KURSWANDLER_CONVERSION_EXPORT
#endif

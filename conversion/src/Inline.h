// Marks the steps of a short amount's conversion that are inlined into it whatever the
// compiler's estimate of their size: each has few callers, and a call's frame and its
// arguments passed through memory would cost a short conversion more than the step.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KURSWANDLER_INLINE [[gnu::always_inline]] inline
#else
#define KURSWANDLER_INLINE inline
#endif

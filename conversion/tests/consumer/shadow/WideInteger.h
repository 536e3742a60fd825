// A user's own header under a name the library's arithmetic once had on the include path.
#pragma once

#define USERS_OWN_WIDE_INTEGER_H 1

struct Uint128 {
  unsigned long long high;
  unsigned long long low;
};

inline Uint128 Add(Uint128 a, Uint128 b) {
  const unsigned long long low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1ULL : 0ULL), low};
}

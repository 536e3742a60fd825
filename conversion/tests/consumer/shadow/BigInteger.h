// A user's own header under a name the library's arithmetic once had on the include path.
#pragma once

#define USERS_OWN_BIG_INTEGER_H 1

struct BigInteger {
  unsigned digits[4];
};

// A user's own header under a name the library's arithmetic once had on the include path.
#pragma once

#define USERS_OWN_DECIMAL_READER_H 1

inline bool IsBlank(char c) { return c == ' '; }

// A user's own header under the name of one of the library's: the library's is
// <kurswandler/ConversionTable.h>, and this one must not stand in for it, nor it for this.
#pragma once

#define USERS_OWN_CONVERSION_TABLE_H 1

struct ConversionTable {
  int rows;
};

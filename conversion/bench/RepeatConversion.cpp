// Converts one amount many times, for counting instructions per call:
//   valgrind --tool=callgrind conversion_repeat 11 99,99 100000
// and the same with a count of 0; the difference divided by the count is one call.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kurswandler/AmountConversion.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s position amount count\n", argv[0]);
    return 2;
  }
  const int position = std::atoi(argv[1]);
  const std::string amount = argv[2];
  const long count = std::atol(argv[3]);
  std::size_t length = 0;
  for (long i = 0; i < count; ++i)
    length += kurswandler::ConvertAmount(position, amount, ",")->numberText.size();
  std::printf("%zu\n", length);
  return 0;
}

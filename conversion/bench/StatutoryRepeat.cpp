// Converts one amount statutorily many times, for counting instructions per call beside
// conversion_repeat:
//   valgrind --tool=callgrind statutory_repeat DEM EUR 99,99 100000
// and the same with a count of 0; the difference divided by the count is one call.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kurswandler/StatutoryConversion.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s from to amount count\n", argv[0]);
    return 2;
  }
  const std::string from = argv[1];
  const std::string to = argv[2];
  const std::string amount = argv[3];
  const long count = std::atol(argv[4]);
  std::size_t length = 0;
  for (long i = 0; i < count; ++i)
    length += kurswandler::ConvertStatutory(from, to, amount, ",").numberText.size();
  std::printf("%zu\n", length);
  return 0;
}

// The powers of ten and of five that 64 bits hold, computed while compiling: the one
// table of each that the reader, the exact comparison and the number text use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kurswandler {

// 10^0 to 10^19.
inline constexpr std::array<std::uint64_t, 20> PowersOfTen64 = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// 5^0 to 5^27.
inline constexpr std::array<std::uint64_t, 28> PowersOfFive64 = [] {
  std::array<std::uint64_t, 28> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

}  // namespace kurswandler

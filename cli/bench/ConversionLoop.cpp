// What kurswandler-cli is measured against: the same amounts converted by ConvertAmount
// in a loop, in one process, without reading or writing anything while it runs; and the
// amounts themselves, converting or failing.
//   cli_conversion_loop write COUNT FILE           COUNT amounts, one per line (fixed seed)
//   cli_conversion_loop write-failing COUNT FILE   the same amounts, each spoilt so that it fails
//   cli_conversion_loop run FILE                   converts FILE's lines DM to euro, prints seconds
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <kurswandler/AmountConversion.h>

namespace {

// An amount as a ledger holds it: mostly whole cents, now and then more decimals, a few
// negative, from one digit before the comma to seven.
std::string LedgerAmount(std::mt19937_64& random) {
  const auto digits = static_cast<int>(random() % 7) + 1;
  std::uint64_t whole = random() % 10'000'000;
  for (int k = digits; k < 7; ++k) whole /= 10;
  std::string line = (random() % 20 == 0 ? "-" : "") + std::to_string(whole);
  const auto kind = random() % 10;
  if (kind < 7) {
    const auto cents = random() % 100;
    line += (cents < 10 ? ",0" : ",") + std::to_string(cents);
  } else if (kind < 9) {
    line += "," + std::to_string(random() % 10000);
  }
  return line;
}

// The amount as a column holds it when something went wrong: a word instead of a number,
// the other decimal separator, a letter typed too many, another currency's unit, an exponent.
std::string Spoilt(std::string amount, long line) {
  static const char* const words[] = {"abc", "n/a", "k.A.", "-", "Summe"};
  switch (line % 5) {
    case 0:
      return words[(line / 5) % 5];
    case 1:
      return amount + ".5";
    case 2:
      return amount + "x";
    case 3:
      return amount + " FRF";
    default:
      return amount + "e3";
  }
}

int Write(long count, const char* path, bool failing) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(0x4c696e6573);
  for (long i = 0; i < count; ++i) {
    const std::string amount = LedgerAmount(random);
    out << (failing ? Spoilt(amount, i) : amount) << '\n';
  }
  return out ? 0 : 1;
}

int Run(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> amounts;
  for (std::string line; std::getline(in, line);) amounts.push_back(line);
  const kurswandler::ConversionRow* row = kurswandler::FindRow("DEM", kurswandler::Direction::ToEuro);
  std::size_t characters = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& amount : amounts) {
    try {
      characters += kurswandler::ConvertAmount(*row, amount, ",").numberText.size();
    } catch (const kurswandler::Exception&) {
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The sum keeps the loop from being optimised away.
  std::printf("%.6f %zu %zu\n", elapsed.count(), amounts.size(), characters);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "write" || mode == "write-failing") && argc == 4)
    return Write(std::stol(argv[2]), argv[3], mode == "write-failing");
  if (mode == "run" && argc == 3) return Run(argv[2]);
  std::cerr << "usage: cli_conversion_loop write COUNT FILE | write-failing COUNT FILE | run FILE\n";
  return 2;
}

// Standard input read line by line and standard output written in blocks, through the
// system's read and write: memory stays at the longest line, and nothing that is written
// waits for input that has not arrived yet.
#pragma once

#include <string>
#include <string_view>

namespace kurswandler::cli {

// Reports the first failure of a read or write, with the system's reason.
struct StreamError {
  std::string message;
};

class Output {
 public:
  // What Flush does when the system refuses a write: standard error has nowhere to say so.
  enum class Failures { Reported, Ignored };

  explicit Output(int descriptor, Failures failures = Failures::Reported);
  void Append(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= FlushSize) Flush();
  }
  // Throws StreamError, where failures are reported.
  void Flush();

 private:
  static constexpr std::size_t FlushSize = std::size_t{64} * 1024;
  int descriptor_;
  Failures failures_;
  std::string buffer_;
};

class LineReader {
 public:
  // Everything written to `output` and `errors` so far goes out before each read that may wait.
  LineReader(int descriptor, Output& output, Output& errors);
  // The next line without its line break, or false at the end of the input. The view
  // lasts until the next call. A last line without a line break is a line too. Throws
  // StreamError.
  bool Next(std::string_view& line);

 private:
  static constexpr std::size_t ChunkSize = std::size_t{64} * 1024;
  int descriptor_;
  Output& output_;
  Output& errors_;
  std::string chunk_;
  std::size_t begin_ = 0;  // where the unread part of chunk_ starts
  std::size_t end_ = 0;    // where what the last read brought ends
  // A line that spans reads is gathered here.
  std::string longLine_;
  bool atEnd_ = false;
};

// Whether standard error shows on a terminal or where standard output goes (`2>&1`, one
// pipe): there each message should go out as its line fails, after the results before it.
// Elsewhere messages can wait in a block, and a failing line costs no write of its own.
bool ErrorsShowAsTheyCome();

// Standard input from a file or pipe in binary mode where the system has another
// (Windows), so that the program sees every byte: it drops carriage returns itself.
void PrepareStandardInput();

}  // namespace kurswandler::cli

// The read and write calls of POSIX and of the Windows C runtime, which has them under
// other names.
#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kurswandler::cli {
namespace {

#ifdef _WIN32
// The C runtime counts in unsigned int; a block of ChunkSize or FlushSize fits.
long ReadSome(int descriptor, char* data, std::size_t size) {
  return _read(descriptor, data, static_cast<unsigned>(size));
}
long WriteSome(int descriptor, const char* data, std::size_t size) {
  return _write(descriptor, data, static_cast<unsigned>(size));
}
#else
long ReadSome(int descriptor, char* data, std::size_t size) {
  return static_cast<long>(read(descriptor, data, size));
}
long WriteSome(int descriptor, const char* data, std::size_t size) {
  return static_cast<long>(write(descriptor, data, size));
}
#endif

// False with errno set when the system refused.
bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const std::size_t block = text.size() < (std::size_t{1} << 30) ? text.size() : std::size_t{1} << 30;
    const long written = WriteSome(descriptor, text.data(), block);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Output::Output(int descriptor, Failures failures) : descriptor_(descriptor), failures_(failures) {
  buffer_.reserve(2 * FlushSize);
}

void Output::Flush() {
  if (buffer_.empty()) return;
  if (!WriteAll(descriptor_, buffer_) && failures_ == Failures::Reported) {
    throw StreamError{std::string("Die Standardausgabe laesst sich nicht schreiben: ") +
                      std::strerror(errno)};
  }
  buffer_.clear();
}

LineReader::LineReader(int descriptor, Output& output, Output& errors)
    : descriptor_(descriptor), output_(output), errors_(errors), chunk_(ChunkSize, '\0') {}

bool LineReader::Next(std::string_view& line) {
  longLine_.clear();
  bool spansReads = false;
  for (;;) {
    const std::string_view unread(chunk_.data() + begin_, end_ - begin_);
    const std::size_t newline = unread.find('\n');
    if (newline != std::string_view::npos) {
      begin_ += newline + 1;
      if (!spansReads) {
        line = unread.substr(0, newline);
        return true;
      }
      longLine_.append(unread.substr(0, newline));
      line = longLine_;
      return true;
    }
    if (!unread.empty()) {
      longLine_.append(unread);
      spansReads = true;
    }
    begin_ = end_ = 0;
    if (atEnd_) break;
    output_.Flush();
    errors_.Flush();
    long count;
    do {
      count = ReadSome(descriptor_, chunk_.data(), chunk_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
      throw StreamError{std::string("Die Standardeingabe laesst sich nicht lesen: ") + std::strerror(errno)};
    }
    if (count == 0) atEnd_ = true;
    end_ = static_cast<std::size_t>(count);
  }
  line = longLine_;
  return spansReads;
}

#ifdef _WIN32
bool ErrorsShowAsTheyCome() {
  if (_isatty(2) != 0) return true;
  // Two handles of one file, or of anything that is no file (a pipe, a console): as one.
  BY_HANDLE_FILE_INFORMATION output{};
  BY_HANDLE_FILE_INFORMATION errors{};
  if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(1)), &output) == 0 ||
      GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(2)), &errors) == 0) {
    return true;
  }
  return output.dwVolumeSerialNumber == errors.dwVolumeSerialNumber &&
         output.nFileIndexHigh == errors.nFileIndexHigh && output.nFileIndexLow == errors.nFileIndexLow;
}
#else
bool ErrorsShowAsTheyCome() {
  if (isatty(2) != 0) return true;
  struct stat output {};
  struct stat errors {};
  if (fstat(1, &output) != 0 || fstat(2, &errors) != 0) return false;
  return output.st_dev == errors.st_dev && output.st_ino == errors.st_ino;
}
#endif

void PrepareStandardInput() {
#ifdef _WIN32
  // A console keeps text mode, where Ctrl+Z ends the input as Windows users expect; a file
  // or pipe is read in binary, where a byte 0x1A is an unreadable amount, not the end.
  if (_isatty(_fileno(stdin)) == 0) _setmode(_fileno(stdin), _O_BINARY);
#endif
}

}  // namespace kurswandler::cli

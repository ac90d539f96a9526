/*
 * Starts a program through CreateProcessW and collects what it writes and its exit status. The
 * words are joined into one quoted command line, because Windows passes a single string. Standard
 * output is drained through a pipe until the program's side closes, then the process is waited
 * for, and only then is standard error read back from a temporary file.
 */
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "support/binary_run.h"

namespace testing_support {

namespace {

constexpr int kCannotStart = 127;

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures. Empty text has returned already, as the function fails on a
  // length of 0.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, result.data(), length);
  return result;
}

// One word of a command line as the C run-time of the started program splits it again.
void append_quoted(std::wstring* line, const std::wstring& word) {
  if (!line->empty()) *line += L' ';
  // Backslashes are literal unless a quote follows them, so such a word needs no escaping. An
  // empty word is quoted, or it would vanish from the arguments.
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
    *line += word;
    return;
  }
  *line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line->append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(2 * backslashes, L'\\');
  *line += L'"';
}

// CreateFileW reports failure with INVALID_HANDLE_VALUE and not null, so neither is closed.
struct OwnedHandle {
  HANDLE handle = nullptr;
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

// Inside Wine, as on Windows, a Windows program starts another without a launcher.
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

BinaryRun run_binary(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle read_end;
  OwnedHandle write_end;
  if (!CreatePipe(&read_end.handle, &write_end.handle, &inherited, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // The program inherits every inheritable handle; the reading end stays with this process.
  SetHandleInformation(read_end.handle, HANDLE_FLAG_INHERIT, 0);
  // Standard error goes to a file, read once the program has ended: two pipes read one after the
  // other could fill the second.
  wchar_t temporary_directory[MAX_PATH + 1];
  wchar_t error_path[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, temporary_directory) == 0 ||
      GetTempFileNameW(temporary_directory, L"gte", 0, error_path) == 0) {
    throw std::runtime_error("no temporary file for standard error");
  }
  OwnedHandle error_file;
  // GetTempFileNameW has already created the file, hence CREATE_ALWAYS. It is deleted once its
  // last handle closes.
  error_file.handle = CreateFileW(error_path, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  &inherited, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (error_file.handle == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW failed");
  OwnedHandle null_input;
  null_input.handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr);

  std::wstring line;
  for (const std::string& word : command_line(program, arguments)) {
    std::wstring text = wide(word);
    // The line is empty only before the first word, so arguments keep their slashes.
    if (line.empty()) std::replace(text.begin(), text.end(), L'/', L'\\');  // the program's path
    append_quoted(&line, text);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input.handle;
  startup.hStdOutput = write_end.handle;
  startup.hStdError = error_file.handle;
  PROCESS_INFORMATION process{};
  const std::wstring working = wide(directory);
  BinaryRun run;
  // With no application name, the executable is taken from the first word of the line. The buffer
  // must be writable, as CreateProcessW may change it.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, working.c_str(),
                      &startup, &process)) {
    run.status = kCannotStart;
    return run;
  }
  CloseHandle(process.hThread);
  // While this process held a writing end, the read loop would never see the end of the pipe. The
  // null keeps the destructor from closing it twice.
  CloseHandle(write_end.handle);
  write_end.handle = nullptr;

  char buffer[4096];
  DWORD got = 0;
  // Read before waiting: a program blocked on a full pipe would never end.
  while (ReadFile(read_end.handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.output.append(buffer, got);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  // Codes above the int range turn negative: 0xC0000005 gives -1073741819.
  run.status = static_cast<int>(status);
  // The inherited handle shares its file position with this one, which therefore stands after the
  // program's last write.
  SetFilePointer(error_file.handle, 0, nullptr, FILE_BEGIN);
  while (ReadFile(error_file.handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.error.append(buffer, got);
  }
  return run;
}

}  // namespace testing_support

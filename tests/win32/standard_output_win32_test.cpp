// Where a windowed program's diagnostic lines go: into the file or pipe it was handed, or into
// the console that started it when it was handed nothing. The writer is a program of its own
// (standard_output_writer.exe), started here the way cmd or a redirection would start it.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32_text.h"

namespace {

constexpr char diagnostic_line[] = "DEBUG: El PC detect\xC3\xB3 2 pantallas.\n";
constexpr char report_line[] =
    "event 'mouse_move' failed: \xC3\xB1"
    "and\xC3\xBA\n";

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  void reset() {
    if (handle_) CloseHandle(std::exchange(handle_, nullptr));
  }

 private:
  HANDLE handle_;
};

std::wstring beside_this_program(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring here(path);
  return here.substr(0, here.find_last_of(L"\\/") + 1) + name;
}

// Runs the writer with these standard output and error handles (null: none handed to it) and
// waits for it; its exit status.
DWORD run_writer(HANDLE output, HANDLE error) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = error;
  std::wstring command = L"\"" + beside_this_program(L"standard_output_writer.exe") + L"\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return ~0u;
  }
  Handle thread(process.hThread), child(process.hProcess);
  EXPECT_EQ(WaitForSingleObject(child.get(), 20000), WAIT_OBJECT_0);
  DWORD status = ~0u;
  GetExitCodeProcess(child.get(), &status);
  return status;
}

SECURITY_ATTRIBUTES inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

std::string read_all(HANDLE from) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

std::string temporary_path(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return zovan::platform::win32::to_utf8(std::wstring(folder) + name);
}

Handle create_file(const std::string& path) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  return Handle(CreateFileW(zovan::platform::win32::to_utf16(path).c_str(),
                            GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &attributes, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
}

std::string file_contents(HANDLE file) {
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  return read_all(file);
}

TEST(WindowedStandardOutput, HandedFilesGetWholeUtf8LinesWithoutCarriageReturns) {
  Handle output = create_file(temporary_path(L"zovan-output-test.out"));
  Handle error = create_file(temporary_path(L"zovan-output-test.err"));
  ASSERT_TRUE(output.get() && error.get());
  EXPECT_EQ(run_writer(output.get(), error.get()), 0u);
  EXPECT_EQ(file_contents(output.get()), diagnostic_line);
  EXPECT_EQ(file_contents(error.get()), report_line);
}

TEST(WindowedStandardOutput, HandedPipesGetTheLines) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &attributes, 0));
  Handle reader(read_end), writer(write_end);
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
  EXPECT_EQ(run_writer(writer.get(), writer.get()), 0u);
  writer.reset();  // the writer's end: the read below ends where the writer's output does
  EXPECT_EQ(read_all(reader.get()), std::string(diagnostic_line) + report_line);
}

// The console's rows from the top to the cursor, each without its trailing blanks.
std::vector<std::string> console_rows() {
  Handle screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen.get(), &info)) {
    ADD_FAILURE() << "no console screen buffer: " << GetLastError();
    return {};
  }
  std::vector<std::string> rows;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen.get(), row.data(), info.dwSize.X, {0, y}, &got);
    row.resize(got);
    row.erase(row.find_last_not_of(L' ') + 1);
    rows.push_back(zovan::platform::win32::to_utf8(row));
  }
  return rows;
}

TEST(WindowedStandardOutput, WithNothingHandedTheLinesAppearInTheStartingConsole) {
  // A console of this test's own, as cmd's window would be.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << GetLastError();
  EXPECT_EQ(run_writer(nullptr, nullptr), 0u);
  const std::vector<std::string> rows = console_rows();
  const auto has = [&](std::string line) {
    line.pop_back();
    for (const std::string& row : rows) {
      if (row == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(diagnostic_line)) << testing::PrintToString(rows);
  EXPECT_TRUE(has(report_line)) << testing::PrintToString(rows);
}

}  // namespace

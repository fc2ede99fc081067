#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dpi.h"
#include "platform/win32/dpi_calls_win32.h"

namespace zovan::platform::win32 {
namespace {

// What the fake system functions saw, in call order.
std::vector<std::string> calls;
HRESULT awareness_status = S_OK;

HRESULT WINAPI fake_set_process_dpi_awareness(int value) {
  calls.push_back("SetProcessDpiAwareness(" + std::to_string(value) + ")");
  return awareness_status;
}

BOOL WINAPI fake_set_process_dpi_aware() {
  calls.push_back("SetProcessDPIAware()");
  return TRUE;
}

template <typename Function>
FARPROC as_proc(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

struct DpiCase {
  const char* name;
  bool has_shcore_function;
  bool has_user32_function;
  HRESULT shcore_status;
  std::vector<std::string> expected;
};

TEST(DpiAwareness, FallsBackOnlyWhenTheNewerCallIsMissing) {
  const DpiCase cases[] = {
      {"both present", true, true, S_OK, {"SetProcessDpiAwareness(1)"}},
      // Already set (by a manifest, say) or refused: the status is not examined.
      {"shcore refuses", true, true, E_ACCESSDENIED, {"SetProcessDpiAwareness(1)"}},
      {"shcore invalid argument", true, true, E_INVALIDARG, {"SetProcessDpiAwareness(1)"}},
      {"shcore missing", false, true, S_OK, {"SetProcessDPIAware()"}},
      {"neither present", false, false, S_OK, {}},
  };
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    awareness_status = c.shcore_status;
    std::vector<std::string> looked_up;
    make_process_dpi_aware([&](const wchar_t* library, const char* function) -> FARPROC {
      const std::wstring lib(library);
      looked_up.push_back(std::string(lib.begin(), lib.end()) + "!" + function);
      if (lib == L"shcore.dll" && std::string(function) == "SetProcessDpiAwareness") {
        return c.has_shcore_function ? as_proc(&fake_set_process_dpi_awareness) : nullptr;
      }
      if (lib == L"user32.dll" && std::string(function) == "SetProcessDPIAware") {
        return c.has_user32_function ? as_proc(&fake_set_process_dpi_aware) : nullptr;
      }
      return nullptr;
    });
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(looked_up.front(), "shcore.dll!SetProcessDpiAwareness");
  }
}

TEST(DpiAwareness, SystemFunctionsAreFoundInTheSystemFolderOnly) {
  EXPECT_NE(find_system_function(L"user32.dll", "SetProcessDPIAware"), nullptr);
  EXPECT_EQ(find_system_function(L"user32.dll", "NoSuchFunctionAnywhere"), nullptr);
  EXPECT_EQ(find_system_function(L"zovan-no-such-library.dll", "SetProcessDPIAware"), nullptr);
}

// The real libraries of the system the tests run on, which has shcore: it is the only one asked,
// and the process is DPI-aware afterwards (Wine starts processes aware already, so the awareness
// alone would prove nothing).
TEST(DpiAwareness, UsesTheSystemsShcore) {
  std::vector<std::string> looked_up;
  make_process_dpi_aware([&](const wchar_t* library, const char* function) {
    looked_up.push_back(function);
    return find_system_function(library, function);
  });
  EXPECT_EQ(looked_up, std::vector<std::string>{"SetProcessDpiAwareness"});
  EXPECT_TRUE(IsProcessDPIAware());
}

}  // namespace
}  // namespace zovan::platform::win32

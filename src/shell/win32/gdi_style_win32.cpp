#include "shell/win32/gdi_style_win32.h"

#include <cstdint>
#include <string>
#include <vector>

#include <dwmapi.h>

#include "platform/win32_text.h"
#include "shell/fallback_tray_image.h"
#include "shell/win32/embedded_icon_win32.h"
#include "shell/window_texts.h"

namespace zovan::shell::win32 {

COLORREF colour_of(std::string_view hex) {
  const auto channel = [&](std::size_t at) {
    return static_cast<BYTE>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  };
  return RGB(channel(1), channel(3), channel(5));
}

int scaled(int size, UINT dpi) { return MulDiv(size, static_cast<int>(dpi), 96); }

Font make_font(const layout::FontStyle& style, UINT dpi) {
  if (style.family.empty()) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return Font(CreateFontIndirectW(&metrics.lfMessageFont));
  }
  LOGFONTW font{};
  // Negative: the size of the characters themselves, in pixels, as the other shell uses.
  font.lfHeight = -scaled(style.size, dpi);
  font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // Windows substitutes Arial for Helvetica (FontSubstitutes).
  const std::wstring family = platform::win32::to_utf16(style.family);
  family.copy(font.lfFaceName, LF_FACESIZE - 1);
  return Font(CreateFontIndirectW(&font));
}

void use_dark_title_bar(HWND window) {
  // dwmapi is loaded at run time so the program still starts where DWM is missing.
  HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dwm == nullptr) return;
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  auto set = reinterpret_cast<SetAttribute>(
      reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
  if (set == nullptr) return;
  const BOOL dark = TRUE;
  // 20 is DWMWA_USE_IMMERSIVE_DARK_MODE; builds before 20H1 knew it as 19.
  if (FAILED(set(window, 20, &dark, sizeof dark))) set(window, 19, &dark, sizeof dark);
}

Icon load_icon_file(int size) {
  const std::wstring path = platform::win32::to_utf16(texts::icon_file);
  return Icon(static_cast<HICON>(
      LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
}

Icon load_program_icon(int size) {
  if (Icon from_file = load_icon_file(size)) return from_file;
  // Shared icons from resources must not be destroyed; without LR_SHARED each load is our own.
  return Icon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                            MAKEINTRESOURCEW(ZOVAN_ICON_RESOURCE), IMAGE_ICON, size,
                                            size, LR_DEFAULTCOLOR)));
}

Icon make_fallback_icon() {
  const RgbImage image = make_fallback_tray_image();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = image.width;
  header.bV5Height = -image.height;  // top-down, as the image's rows run
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  void* bits = nullptr;
  platform::win32::WindowDc screen(nullptr);
  platform::win32::Bitmap colour(CreateDIBSection(
      screen.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour) return Icon();
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0, n = image.pixels.size() / 3; i < n; ++i) {
    out[i * 4 + 0] = image.pixels[i * 3 + 2];
    out[i * 4 + 1] = image.pixels[i * 3 + 1];
    out[i * 4 + 2] = image.pixels[i * 3 + 0];
    out[i * 4 + 3] = 0xff;  // opaque: the image has no transparent part
  }
  // All zero: every pixel opaque. Monochrome rows are padded to 16 bits.
  const std::vector<BYTE> opaque(static_cast<std::size_t>((image.width + 15) / 16 * 2) *
                                 image.height);
  platform::win32::Bitmap mask(CreateBitmap(image.width, image.height, 1, 1, opaque.data()));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask.get();
  return Icon(CreateIconIndirect(&info));  // copies both bitmaps
}

}  // namespace zovan::shell::win32

#pragma once

#include <string_view>

#include <windows.h>

#include "platform/win32_handles.h"
#include "shell/window_layout.h"

namespace zovan::shell::win32 {

using Font = platform::win32::UniqueHandle<HFONT, &::DeleteObject>;
using Brush = platform::win32::UniqueHandle<HBRUSH, &::DeleteObject>;
using Icon = platform::win32::UniqueHandle<HICON, &::DestroyIcon>;

// "#rrggbb" as a GDI colour.
COLORREF colour_of(std::string_view hex);

// `size` device-independent pixels at `dpi` (96 is 100 %).
int scaled(int size, UINT dpi);

// The font of `style` at `dpi`; the system's message font when the style names no family.
Font make_font(const layout::FontStyle& style, UINT dpi);

// The dark title bar, where the system has one (Windows 10 1809 and later); silent elsewhere.
void use_dark_title_bar(HWND window);

// zovan_logo.ico from the working directory at `size` pixels; null when it cannot be read.
Icon load_icon_file(int size);

// The icon file as above, else the icon built into the program; null when neither is there (a
// test program built without the resources).
Icon load_program_icon(int size);

// The fallback tray image as an icon.
Icon make_fallback_icon();

}  // namespace zovan::shell::win32

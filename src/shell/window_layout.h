#pragma once

#include <string_view>

// Sizes, fonts, colours and spacing of the status window and the usage dialog, shared by both
// shells. Every size, font sizes included, is in device-independent pixels.
namespace zovan::shell::layout {

struct Size {
  int width;
  int height;
};

// A font the toolkit picks itself has no family and size.
struct FontStyle {
  std::string_view family;
  int size;
  bool bold;
};

// Vertical space above and below one widget of the stacked column; the spaces of neighbours add
// up rather than overlap.
struct Padding {
  int above;
  int below;
};

inline constexpr Size window_size{350, 250};
inline constexpr Size usage_dialog_size{380, 250};

inline constexpr FontStyle title_font{"Helvetica", 28, true};
inline constexpr FontStyle status_font{"Helvetica", 14, false};
inline constexpr FontStyle ip_font{"Helvetica", 12, false};
inline constexpr FontStyle usage_font{"Helvetica", 13, false};

// The status line's own colour; every other text takes the theme's.
inline constexpr std::string_view status_colour = "#10b981";

inline constexpr Padding title_padding{20, 5};
inline constexpr Padding status_padding{5, 5};
inline constexpr Padding ip_padding{5, 5};
inline constexpr Padding info_button_padding{15, 10};

// Space on every side of the usage text inside its dialog.
inline constexpr int usage_text_margin = 20;

// Named for the emoji in the status line and on the button: without it Qt draws U+2139 U+FE0F
// from a text font, as a black glyph.
inline constexpr std::string_view emoji_font_family = "Noto Color Emoji";

}  // namespace zovan::shell::layout

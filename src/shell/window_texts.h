#pragma once

#include <array>
#include <string_view>

// Every text the desktop shell shows, in UTF-8, shared by the Qt and Win32 shells. They are
// Spanish on purpose and must stay byte for byte as they are.
namespace zovan::shell::texts {

inline constexpr std::string_view window_title = "ZOVAN - Tu compa\u00F1ero de flojera";
inline constexpr std::string_view title = "ZOVAN";
// U+1F7E2 (large green circle) and a space. Always says "listening", whatever the server does.
inline constexpr std::string_view status = "\U0001F7E2 Zova est\u00E1 escuchando...";
// Followed by the address from get_local_ip().
inline constexpr std::string_view ip_prefix = "IP Local: ";
// U+2139 (information source) with U+FE0F (emoji presentation) and a space.
inline constexpr std::string_view info_button = "\u2139\uFE0F Informaci\u00F3n de Uso";

inline constexpr std::string_view usage_title = "Informaci\u00F3n de Uso";
inline constexpr std::array<std::string_view, 9> usage_lines = {
    "1. Conecta tu PC y celular a la misma red local",
    "   (Mismo WiFi, o el PC por cable al mismo router).",
    "",
    "2. Abre la app ZOVAN en tu celular.",
    "",
    "3. Toca 'Buscar Autom\u00E1ticamente' o ingresa la IP.",
    "",
    "4. \u00A1Si cierras esta ventana, Zova seguir\u00E1 despierto",
    "   escondido en la bandeja del sistema (junto al reloj)!",
};

inline constexpr std::string_view tray_name = "ZOVAN";
inline constexpr std::string_view tray_tooltip = "ZOVAN Servidor";
inline constexpr std::string_view tray_restore_item = "Despertar a Zova (Abrir)";
inline constexpr std::string_view tray_quit_item = "Cerrar ZOVAN por completo";

// Looked up in the working directory, for the window icon and the tray image.
inline constexpr std::string_view icon_file = "zovan_logo.ico";

}  // namespace zovan::shell::texts

#include "shell/window_texts.h"

#include <gtest/gtest.h>

#include "shell/usage_text.h"

namespace zovan::shell {
namespace {

// Spelled out as bytes, so that an editor or compiler recoding the source cannot hide a change.
TEST(WindowTexts, AreExactUtf8) {
  const struct {
    std::string_view actual;
    std::string_view expected;
  } cases[] = {
      {texts::window_title,
       "ZOVAN - Tu compa\xC3\xB1"
       "ero de flojera"},
      {texts::title, "ZOVAN"},
      {texts::status, "\xF0\x9F\x9F\xA2 Zova est\xC3\xA1 escuchando..."},
      {texts::ip_prefix, "IP Local: "},
      {texts::info_button, "\xE2\x84\xB9\xEF\xB8\x8F Informaci\xC3\xB3n de Uso"},
      {texts::usage_title, "Informaci\xC3\xB3n de Uso"},
      {texts::tray_name, "ZOVAN"},
      {texts::tray_tooltip, "ZOVAN Servidor"},
      {texts::tray_restore_item, "Despertar a Zova (Abrir)"},
      {texts::tray_quit_item, "Cerrar ZOVAN por completo"},
      {texts::icon_file, "zovan_logo.ico"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(WindowTexts, UsageTextIsNineLinesWithoutATrailingLineFeed) {
  EXPECT_EQ(usage_text(),
            "1. Conecta tu PC y celular a la misma red local\n"
            "   (Mismo WiFi, o el PC por cable al mismo router).\n"
            "\n"
            "2. Abre la app ZOVAN en tu celular.\n"
            "\n"
            "3. Toca 'Buscar Autom\xC3\xA1ticamente' o ingresa la IP.\n"
            "\n"
            "4. \xC2\xA1Si cierras esta ventana, Zova seguir\xC3\xA1 despierto\n"
            "   escondido en la bandeja del sistema (junto al reloj)!");
}

}  // namespace
}  // namespace zovan::shell

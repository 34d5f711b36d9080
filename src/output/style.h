#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace seqvet {

enum class Color { Red, Green, Yellow, Blue, Cyan };

struct Style {
  bool bold = false;
  bool underline = false;
  std::optional<Color> color;
};

inline constexpr Style kBold{true, false, std::nullopt};
inline constexpr Style kBoldRed{true, false, Color::Red};
inline constexpr Style kBoldGreen{true, false, Color::Green};
inline constexpr Style kBoldYellow{true, false, Color::Yellow};
inline constexpr Style kBoldBlue{true, false, Color::Blue};
inline constexpr Style kBoldCyan{true, false, Color::Cyan};
inline constexpr Style kBoldUnderline{true, true, std::nullopt};
inline constexpr Style kYellow{false, false, Color::Yellow};
inline constexpr Style kCyan{false, false, Color::Cyan};

// Inputs of the colour decision for one output stream, separated from the process for testing.
struct ColorEnvironment {
  std::optional<std::string> clicolor_force;
  std::optional<std::string> no_color;
  std::optional<std::string> clicolor;
  bool stream_is_terminal = false;  // the stream the styled text is written to
};

// CLICOLOR_FORCE other than "0" forces colour; else NO_COLOR (any value) disables it; else colour
// is on when CLICOLOR is unset or not "0" and the stream is a terminal.
bool decide_color(const ColorEnvironment& env);

// The switch for text written to standard output, decided once from the environment and file
// descriptor 1.
bool color_enabled();

// The switch for text written to standard error, decided once from the environment and file
// descriptor 2: each stream decides for itself, so `2>err.txt` gets no escape codes.
bool stderr_color_enabled();

// Whether standard output (file descriptor 1) is a terminal, decided once.
bool stdout_is_terminal();

// Whether standard error (file descriptor 2) is a terminal, decided once.
bool stderr_is_terminal();

// The text styled with escape sequences (styles first, colour last, then a reset), padded with
// spaces to `width` inside the sequence; the bare padded text when `color` is false or the style
// is plain.
std::string paint(std::string_view text, Style style, bool color, std::size_t width = 0);

// paint() with the switch of standard output.
inline std::string paint(std::string_view text, Style style, std::size_t width = 0) {
  return paint(text, style, color_enabled(), width);
}

// paint() with the switch of standard error.
inline std::string paint_stderr(std::string_view text, Style style) {
  return paint(text, style, stderr_color_enabled());
}

}  // namespace seqvet

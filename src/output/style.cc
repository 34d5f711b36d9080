/*
 * Decides whether output may be coloured and wraps text in escape sequences. The decision itself
 * is a pure function of its inputs; thin wrappers feed it the environment and the terminal state
 * of one stream and cache the answer. Later changes to the environment or a redirected descriptor
 * therefore have no effect after the first call.
 */
#include "output/style.h"

#include <unistd.h>

#include <cstdlib>

namespace seqvet {
namespace {

// Keeps unset apart from set but empty, which the colour decision treats differently. The copy
// outlives later changes to the environment.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

const char* color_code(Color color) {
  switch (color) {
    case Color::Red:
      return "31";
    case Color::Green:
      return "32";
    case Color::Yellow:
      return "33";
    case Color::Blue:
      return "34";
    case Color::Cyan:
      return "36";
  }
  return "";
}

}  // namespace

bool decide_color(const ColorEnvironment& env) {
  // An empty value is not "0" and so forces colour.
  if (env.clicolor_force && *env.clicolor_force != "0") return true;
  if (env.no_color) return false;
  const bool clicolor_allows = !env.clicolor || *env.clicolor != "0";
  return clicolor_allows && env.stream_is_terminal;
}

bool color_enabled() {
  // Function-local statics are initialised once, also when threads race to the first use.
  static const bool enabled =
      decide_color(ColorEnvironment{env_value("CLICOLOR_FORCE"), env_value("NO_COLOR"),
                                    env_value("CLICOLOR"), stdout_is_terminal()});
  return enabled;
}

bool stderr_color_enabled() {
  static const bool enabled =
      decide_color(ColorEnvironment{env_value("CLICOLOR_FORCE"), env_value("NO_COLOR"),
                                    env_value("CLICOLOR"), stderr_is_terminal()});
  return enabled;
}

bool stdout_is_terminal() {
  // isatty gives 0 on errors too, so a closed descriptor counts as no terminal.
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

bool stderr_is_terminal() {
  static const bool terminal = ::isatty(STDERR_FILENO) == 1;
  return terminal;
}

std::string paint(std::string_view text, Style style, bool color, std::size_t width) {
  std::string padded(text);
  // Width counts characters, not bytes: the labels padded here are ASCII.
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  const bool plain = !style.bold && !style.underline && !style.color;
  if (!color || plain) return padded;
  // Bold yellow builds "\x1b[1;33m". Plain styles have already returned, so at least one code
  // follows.
  std::string out = "\x1b[";
  bool first = true;
  auto code = [&](const char* c) {
    if (!first) out += ';';
    out += c;
    first = false;
  };
  if (style.bold) code("1");
  if (style.underline) code("4");
  if (style.color) code(color_code(*style.color));
  out += 'm';
  out += padded;
  out += "\x1b[0m";
  return out;
}

}  // namespace seqvet

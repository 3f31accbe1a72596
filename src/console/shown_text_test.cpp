// Input quoted in messages: nothing a terminal would act on gets through.
#include <gtest/gtest.h>

#include <string>

#include "console/shown_text.h"

// Compares ShownText with the exact escapes expected, then tries HasControlCharacter on similar
// bytes. The NUL cases give their length, because a plain literal would end at the NUL.
TEST(ShownText, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"out.txt", "out.txt"},
      {"a\rb", "a\\rb"},
      {"line\n", "line\\n"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0.txt", 8), "nul\\x00.txt"},
      {"\x1b[2J", "\\x1B[2J"},
      {"back\\slash", "back\\\\slash"},
      {"\x7f\xc3\xa9", "\\x7F\\xC3\\xA9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.text), c.shown);
  EXPECT_TRUE(HasControlCharacter(std::string("a\0b", 3)));
  EXPECT_TRUE(HasControlCharacter("a\x7f"));
  EXPECT_FALSE(HasControlCharacter("plain name.png"));
  // Bytes above 127 are escaped by ShownText but are not control characters here.
  EXPECT_FALSE(HasControlCharacter("caf\xc3\xa9"));
}

// The one table of extended keys, and the page's copy of it in web/page.js.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "console/key_codes.h"

namespace {

// Every "Name: number" of a table's text (a name of letters and digits, blanks after the
// colon allowed). Read by hand: std::regex made this small file the slowest of the tests to
// compile.
std::map<std::string, int> NamedNumbers(const std::string& text) {
  const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::map<std::string, int> found;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isName(text[at])) {
      ++at;
      continue;
    }
    const std::size_t name = at;
    while (at < text.size() && isName(text[at])) ++at;
    if (at >= text.size() || text[at] != ':') continue;
    std::size_t digits = at + 1;
    while (digits < text.size() && std::isspace(static_cast<unsigned char>(text[digits]))) ++digits;
    std::size_t end = digits;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end == digits) continue;
    found[text.substr(name, at - name)] = std::stoi(text.substr(digits, end - digits));
    at = end;
  }
  return found;
}

}  // namespace

// The page names its extended keys by the browser's key names in a table of
// its own ("const scanCodes = { ArrowUp: 72, ... }"); it must hold exactly the
// keys and codes of the console's table.
TEST(KeyCodes, ThePageSendsTheCodesOfTheTable) {
  std::ifstream in(ZEK_SOURCE_DIR "/web/page.js");
  ASSERT_TRUE(in) << "cannot read web/page.js";
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const std::size_t start = page.find("const scanCodes = {");
  ASSERT_NE(start, std::string::npos) << "web/page.js has no scanCodes table";
  const std::size_t end = page.find("};", start);
  ASSERT_NE(end, std::string::npos);
  const std::string table = page.substr(start, end - start);
  const std::map<std::string, int> onPage = NamedNumbers(table);
  std::map<std::string, int> wanted;
  for (const ExtendedKeyName& key : extendedKeys) wanted[std::string(key.pageName)] = key.code;
  EXPECT_EQ(onPage, wanted);
}

// Every key has its own code and its own names, and arrives as character 0 and the code.
TEST(KeyCodes, EachKeyIsOneCodeAndOneName) {
  std::set<int> codes;
  std::set<std::string_view> names;
  for (const ExtendedKeyName& key : extendedKeys) {
    EXPECT_TRUE(codes.insert(key.code).second) << key.scriptName;
    EXPECT_TRUE(names.insert(key.scriptName).second) << key.scriptName;
    EXPECT_EQ(ExtendedKey(key.code), std::string({'\0', static_cast<char>(key.code)}));
  }
  EXPECT_EQ(ExtendedKey(scanF10)[1], 68);
  EXPECT_EQ(ExtendedKey(scanUp)[1], 72);
}

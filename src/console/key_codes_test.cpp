// The one table of extended keys, and the page's copy of it in web/page.js.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "console/key_codes.h"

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
  std::map<std::string, int> onPage;
  const std::regex entry(R"(([A-Za-z0-9]+):\s*([0-9]+))");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it)
    onPage[(*it)[1]] = std::stoi((*it)[2]);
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

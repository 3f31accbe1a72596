// The page's links for an exercise: the whole text encoded so that the page decodes it back, and the short form only when it reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "exercise/exercise_file.h"
#include "exercise/exercise_link.h"

namespace {

// The page's decoding of a query part: '+' a blank, then %XX as bytes.
std::string PageDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

TEST(ExerciseLink, TheWholeTextComesBackFromTheAddress) {
  const std::string text =
      "# a comment & more\ntitle = \"Kim's 1+1 = 2 \xC3\xA9t\xC3\xA9 #1 ?\"\nnotes = \"50% of\\nthe way\"\n"
      "fix = \"090/30\"\nstart = \"180/60\"\r\n";
  const std::string link = FullExerciseLink("https://example.org/zek/index.html", text);
  const std::string prefix = "https://example.org/zek/index.html?exercise=";
  ASSERT_EQ(link.substr(0, prefix.size()), prefix);
  const std::string query = link.substr(prefix.size());
  EXPECT_EQ(query.find_first_of("&=+#? \n\""), std::string::npos) << query;
  EXPECT_EQ(PageDecoded(query), text);
  EXPECT_EQ(AddressEncoded("a+b c/d&e"), "a%2Bb%20c/d%26e");
}

TEST(ExerciseLink, TheShortFormReadsBackAsTheSameExercise) {
  const std::string text =
      "title = \"Crosswind & gusts\"\nnotes = \"Line one.\\nLine \\\"two\\\".\"\nairspeed = 420\nslew = 2.5\n"
      "fix = \"090/30\"\nstart = \"180/60\"\nwind = \"270/30\"\nactual_wind = \"255/38\"\nseed = 4294967295\n"
      "heading = 45\ncourse = \"reciprocal\"\nbars = \"000\"\npass_nm = 2.5\n";
  Exercise exercise;
  std::string error;
  ASSERT_TRUE(ReadExercise(text, "crosswind.toml", exercise, error)) << error;
  const std::optional<std::string> link = ShortExerciseLink("index.html", exercise);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(*link,
            "index.html?title=Crosswind%20%26%20gusts&notes=Line%20one.%0ALine%20%22two%22.&airspeed=420&slew=2.5"
            "&fix=090/30&start=180/60&wind=270/30&actual_wind=255/38&seed=4294967295&heading=045"
            "&course=reciprocal&bars=000&pass_nm=2.5");
  // As the page writes the parts for the program.
  Exercise readBack;
  ASSERT_TRUE(ReadExercise(PageTextOfParts(ShortLinkParts(exercise)), "link", readBack, error)) << error;
  EXPECT_TRUE(readBack == exercise);
  EXPECT_EQ(PageTextOfParts({{"airspeed", "420"}, {"slew", "01"}, {"title", "a\"b\\c\x01"}}),
            "airspeed = 420\nslew = \"01\"\ntitle = \"a\\\"b\\\\c\\u0001\"\n");
}

TEST(ExerciseLink, NoShortFormForValuesTheAddressCannotCarry) {
  Exercise exercise;
  std::string error;
  ASSERT_TRUE(ReadExercise("fix = \"090/30\"\nstart = \"180/60\"\n", "x.toml", exercise, error)) << error;
  ASSERT_TRUE(ShortExerciseLink("index.html", exercise).has_value());
  // A radial between whole degrees cannot be written in an exercise's "RRR/D".
  exercise.fixRadial = 90.5f;
  EXPECT_FALSE(ShortExerciseLink("index.html", exercise).has_value());
}

TEST(ExerciseLink, SiteAddresses) {
  for (const char* good : {"index.html", "https://example.org/zek/", "file:///srv/zek/index.html"})
    EXPECT_TRUE(IsSiteAddress(good)) << good;
  for (const char* bad : {"", "index.html?q", "https://example.org/#top", "my site/index.html", "a\tb"})
    EXPECT_FALSE(IsSiteAddress(bad)) << bad;
}

// The page students open carries no test session: page.js loads zek-test.js,
// which has it, whenever a test asks for one, so this is never reached there.
#include "hosts/web/web_test_session.h"

int RunTestSession(const std::string&, double, std::string& error) {
  error = "this build of the page has no test session (zek-test.js has it)";
  return 2;
}

// The running session's inputs.
#include "exercise/session_inputs.h"

SessionInputs& Session() {
  static SessionInputs inputs;
  return inputs;
}

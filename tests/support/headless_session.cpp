// The test session: a headless host whose captures are kept in memory.
#include "support/headless_session.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "hosts/scripted/headless_host.h"
#include "hosts/scripted/script.h"

namespace {

// Starts from a row of blanks and copies only nonzero cells, so the result keeps its full width
// however little was printed. Rows count from 1: row 25 reads cells[24].
std::string RowOf(const Screen& screen, int row) {
  if (row < 1 || row > textRows)
    throw std::out_of_range("screen row " + std::to_string(row) + " is outside 1..25");
  std::string text(textColumns, ' ');
  for (int column = 0; column < textColumns; ++column) {
    const char cell = screen.cells[row - 1][column];
    if (cell != 0) text[column] = cell;
  }
  return text;
}

// The newline goes before each row but the first, so there is none at the end: 25 rows of 80 make
// 2000 + 24 = 2024 characters.
std::string GridOf(const Screen& screen) {
  std::string grid;
  for (int row = 1; row <= textRows; ++row) {
    if (row > 1) grid += '\n';
    grid += RowOf(screen, row);
  }
  return grid;
}

// Column and row count from 0 here, unlike text rows, and a point off the screen gives -1 instead
// of throwing.
int PixelOf(const Screen& screen, int column, int row) {
  if (column < 0 || column >= screenWidth || row < 0 || row >= screenHeight) return -1;
  return screen.pixels[row][column];
}

ScriptCommand Command(ScriptCommand::Kind kind) {
  ScriptCommand command;
  command.kind = kind;
  return command;
}

}  // namespace

std::string Snapshot::Row(int row) const { return RowOf(screen, row); }
std::string Snapshot::Grid() const { return GridOf(screen); }
int Snapshot::Pixel(int column, int row) const { return PixelOf(screen, column, row); }

HeadlessSession::HeadlessSession(double clockStart)
    : host_(std::make_unique<HeadlessHost>(
          std::vector<ScriptCommand>{}, clockStart,
          [this](const ScriptCommand&, const Screen& screen, double clock) {
            // The screen is copied, so later drawing leaves earlier snapshots as they were. The
            // lambda holds this, so the session must stay at its address while the host can call
            // it.
            snapshots_.emplace_back();
            snapshots_.back().screen = screen;
            snapshots_.back().clock = clock;
            return std::string();
          })) {}

// Defined here because unique_ptr needs the complete HeadlessHost to delete it, and the header
// only declares that class.
HeadlessSession::~HeadlessSession() = default;

HeadlessSession& HeadlessSession::Type(std::string_view keys) {
  ScriptCommand command = Command(ScriptCommand::Kind::Type);
  for (char key : keys) command.keys.emplace_back(1, key);
  host_->Append(std::move(command));
  return *this;
}

HeadlessSession& HeadlessSession::Key(std::string_view names) {
  return Script("key " + std::string(names));
}

HeadlessSession& HeadlessSession::Wait(double seconds) {
  // Written as a negated comparison so that NaN is refused along with negative values.
  if (!(seconds >= 0) || seconds == INFINITY)
    throw std::invalid_argument("HeadlessSession::Wait needs finite seconds >= 0");
  ScriptCommand command = Command(ScriptCommand::Kind::Wait);
  command.seconds = seconds;
  host_->Append(std::move(command));
  return *this;
}

HeadlessSession& HeadlessSession::Capture() {
  ScriptCommand command = Command(ScriptCommand::Kind::Text);
  command.file = "-";
  host_->Append(std::move(command));
  return *this;
}

HeadlessSession& HeadlessSession::Script(std::string_view scriptText) {
  std::vector<ScriptCommand> commands;
  std::string error;
  // The whole text is parsed before the first Append, so a script with an error adds no steps.
  if (!ParseScript(scriptText, commands, error)) throw std::invalid_argument(error);
  for (ScriptCommand& command : commands) host_->Append(std::move(command));
  return *this;
}

// Only ProgramEnded is caught; other exceptions reach the caller. Snapshots are not cleared, so a
// second Run adds to them.
bool HeadlessSession::Run(const std::function<void()>& routine) {
  StartConsole(*host_);
  try {
    routine();
    return true;
  } catch (const ProgramEnded&) {
    return false;
  }
}

const std::vector<Snapshot>& HeadlessSession::Snapshots() const { return snapshots_; }
std::string HeadlessSession::Row(int row) const { return RowOf(CurrentScreen(), row); }
std::string HeadlessSession::Grid() const { return GridOf(CurrentScreen()); }
int HeadlessSession::Pixel(int column, int row) const {
  return PixelOf(CurrentScreen(), column, row);
}
double HeadlessSession::Clock() const { return host_->Now(); }

#pragma once
// The headless driver: runs a script of commands against a Workspace with no
// window. One command per line; the first line that fails ends the run.

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"

namespace q24::cli {

class ScriptPort;

// Exit statuses of a run.
enum ExitStatus { ExitOk = 0, ExitUnreadable = 1, ExitFailedLine = 2 };

class HeadlessDriver {
 public:
  // Starts the workspace as the first show of the main window does. Output of
  // the commands goes to `out`, failures to `err`.
  HeadlessDriver(std::ostream& out, std::ostream& err);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // Runs the script's lines up to the first failing one; ExitOk or
  // ExitFailedLine.
  int run(std::istream& script);
  // Runs one line; false after printing "line N: reason" on `err`.
  bool runLine(std::string_view line, int number);

  Workspace& workspace() { return *ws_; }

 private:
  using Outcome = std::optional<std::string>;  // the reason a line failed
  using Words = std::vector<std::string>;
  struct Verb;
  static const std::vector<Verb>& verbs();
  friend void printUsage(std::ostream& out);

  Outcome newImage(const Words& args);
  Outcome open(const Words& args);
  Outcome saveAs(const Words& args);
  Outcome command(const Words& args);
  Outcome answer(const Words& args);
  Outcome action(const Words& args);
  Outcome click(const Words& args);
  Outcome popup(const Words& args);
  Outcome set(const Words& args);
  Outcome brush(const Words& args);
  Outcome params(const Words& args);
  Outcome press(const Words& args);
  Outcome move(const Words& args);
  Outcome release(const Words& args);
  Outcome doc(const Words& args);
  Outcome seed(const Words& args);
  Outcome pixel(const Words& args);
  Outcome exportPlane(const Words& args);
  Outcome status(const Words& args);
  Outcome state(const Words& args);
  Outcome reopen(const Words& args);
  Outcome recent(const Words& args);
  Outcome clipboard(const Words& args);
  Outcome objects(const Words& args);
  Outcome type(const Words& args);
  Outcome font(const Words& args);
  Outcome plugins(const Words& args);
  Outcome plugin(const Words& args);
  Outcome describe(const Words& args);
  Outcome pluginWords(const char* verb, const Words& args, int& kind, int& index);

  Outcome runCommand(int tag);
  struct MouseEvent {
    int x = 0, y = 0;
    Workspace::KeyState keys;
    Workspace::MouseButton button = Workspace::MouseButton::Left;
  };
  Outcome mouseWords(const Words& args, const char* verb, bool buttons, MouseEvent& event);

  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<ScriptPort> port_;
  std::unique_ptr<Workspace> ws_;
  // The button of the last press until its release, and the document it
  // was pressed on.
  std::optional<Workspace::MouseButton> held_;
  int heldSlot_ = -1;
  // "Exit" was answered yes: the lines after it are not run.
  bool exited_ = false;
};

// The usage text of the program and of its scripts.
void printUsage(std::ostream& out);

// Runs a script against a fresh workspace: ExitOk or ExitFailedLine.
int runScript(std::istream& script, std::ostream& out, std::ostream& err);

// Runs the script at `path` ("-" for standard input): ExitUnreadable when it
// cannot be read.
int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err);

// `quirinova24 --headless SCRIPT`: argv[1] is "--headless".
int headlessMain(int& argc, char* argv[]);

}  // namespace q24::cli

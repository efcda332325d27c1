/*
 * Runs a line-oriented script against a Workspace that has no window. headlessMain selects the
 * offscreen platform and builds a QGuiApplication, runScriptFile reads the whole script (or
 * standard input), and HeadlessDriver::run hands each line to runLine. runLine splits the line
 * into words, looks up the first word in the verbs() table, checks the argument count and calls
 * the verb's member function. Verbs act on the Workspace directly or through the ScriptPort, which
 * holds values a dialog or file request would otherwise ask for and collects the errors the
 * program showed. A verb's Outcome is nullopt on success or the reason the line failed, and the
 * first failing line ends the run.
 */
#include "headless.h"

#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/popup_menus.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "paint/settings_dialogs.h"
#include "parameters.h"
#include "script_port.h"
#include "script_words.h"

namespace q24::cli {

// One row of the script language. The usage text and help feed printUsage, and runLine checks the
// argument count against minArgs..maxArgs, both inclusive, before it calls run.
struct HeadlessDriver::Verb {
  const char* name;
  const char* arguments;
  const char* help;
  size_t minArgs;
  size_t maxArgs;
  // Receives only the words after the verb's name. A returned string fails the line with that
  // reason.
  Outcome (HeadlessDriver::*run)(const Words&);
};

namespace {

using Outcome = std::optional<std::string>;

// maxArgs of a verb with no upper limit: size_t(-1) is the largest size_t, so no argument count
// exceeds it.
constexpr size_t Unbounded = static_cast<size_t>(-1);

// Wraps s in double quotes for messages without escaping anything inside; quoted() further down is
// the escaping form.
std::string quote(const std::string& s) { return '"' + s + '"'; }

// QString::toStdString encodes the text as UTF-8.
std::string text(const QString& s) { return s.toStdString(); }

// A whole number within [min, max] for the argument `what` of `verb`.
Outcome intArgument(const char* verb, const char* what, const std::string& word, int min, int max,
                    int& value) {
  // Two different messages: for verb "new", width "abc" gives `new: width "abc" is not a whole
  // number`, and 0 with min 1 gives `new: width 0 is not in 1..N`.
  const std::optional<int> v = parseInt(word);
  if (!v) return std::string(verb) + ": " + what + " " + quote(word) + " is not a whole number";
  if (*v < min || *v > max)
    return std::string(verb) + ": " + what + " " + word + " is not in " + std::to_string(min) +
           ".." + std::to_string(max);
  // value is written only on success, so on failure the caller's default survives.
  value = *v;
  return std::nullopt;
}

// A coordinate: any whole number, the view reports points outside the picture too.
Outcome coordinates(const char* verb, const std::vector<std::string>& args, int& x, int& y) {
  // args must hold at least two words; every verb that calls this has minArgs 2, so runLine has
  // already checked it.
  const std::optional<int> px = parseInt(args[0]);
  const std::optional<int> py = parseInt(args[1]);
  // The message quotes the first word that fails: args[0] when x fails (even if y fails too),
  // otherwise args[1].
  if (!px || !py)
    return std::string(verb) + ": " + quote(args[px ? 1 : 0]) + " is not a whole number";
  x = *px;
  y = *py;
  return std::nullopt;
}

// Bounds of a stored setting, the one place the New dialog's limits live.
SettingsStore::Range storedRange(Workspace& ws, const char* key) {
  // The table is rebuilt from the workspace on each call, so the bounds follow the current
  // settings.
  const std::vector<SettingsStore::Entry> table = SettingsStore::table(ws);
  const SettingsStore::Entry* e = SettingsStore::find(table, QLatin1String(key));
  // A missing key, or an entry with no range, gives {0, -1}. Since min > max, intArgument then
  // rejects every value with "is not in 0..-1".
  return e && e->range ? *e->range : SettingsStore::Range{0, -1};
}

// The caption as shown: "&&" is an ampersand, a single one marks the access key.
std::string commandCaption(const CommandEntry& c) {
  // Example: "&File" becomes "File", "Save && Exit" becomes "Save & Exit", and a trailing lone '&'
  // is dropped.
  std::string caption;
  for (const char* p = c.caption; *p; ++p) {
    // The pre-increment skips the marker '&' and moves to the character it marks. Hitting the
    // terminator there ends the loop, so the read never runs past the string.
    if (*p == '&' && *++p == '\0') break;
    caption += *p;
  }
  return caption;
}

// One of a document's planes, 24- or 8-bit.
struct PlaneView {
  // planeOf sets exactly one of the two pointers on success. On an unknown name both stay null.
  const Plane24* rgb = nullptr;
  const Plane8* grey = nullptr;
};

// Shown in the error for an unknown plane name. planeOf compares names case-sensitively.
constexpr const char* PlaneNames = "Image, Backup, Mask, WorkMask or Contour";

Outcome planeOf(const char* verb, const ImageDocument& d, const std::string& name,
                PlaneView& view) {
  // The contour plane is optional: its presence is checked, and then &* takes the address of the
  // held plane.
  if (name == "Image")
    view.rgb = &d.ImageBitmap;
  else if (name == "Backup")
    view.rgb = &d.BackupBitmap;
  else if (name == "Mask")
    view.grey = &d.MaskBitmap;
  else if (name == "WorkMask")
    view.grey = &d.WorkMaskBitmap;
  else if (name == "Contour") {
    if (!d.ContourBitmap) return std::string(verb) + ": the document has no contour";
    view.grey = &*d.ContourBitmap;
  } else {
    return std::string(verb) + ": unknown plane " + quote(name) + " (" + PlaneNames + ")";
  }
  // Empty planes are refused here, so callers can read width, height and rows without checking
  // again.
  if (view.rgb ? view.rgb->empty() : view.grey->empty())
    return std::string(verb) + ": the plane " + name + " is empty";
  return std::nullopt;
}

}  // namespace

// Built once on first use and shared by runLine and printUsage. The order here is the order
// printUsage lists the verbs and the order runLine searches them.
const std::vector<HeadlessDriver::Verb>& HeadlessDriver::verbs() {
  static const std::vector<Verb> list = {
      {"new", "W H [INDEX]",
       "the New command; the dialog takes width, height and colour index (0 white, 1 black, "
       "2 foreground, 3 background; its preset when left out)",
       2, 3, &HeadlessDriver::newImage},
      {"open", "PATH", "the Open command with that file chosen", 1, 1, &HeadlessDriver::open},
      {"saveas", "PATH",
       "the Save As command with that name chosen; the format follows the extension and the "
       "options are the document's (File_Formats/... set before a new or open)",
       1, 1, &HeadlessDriver::saveAs},
      {"command", "TAG|NAME",
       "run the menu command of that Tag, or of that caption for a command without one (\"Zoom "
       "In\", \"Reset to 1:1\", Exit, ...); commands not built yet are refused. Exit asks its "
       "question and, answered yes, closes every document and ends the script",
       1, 1, &HeadlessDriver::command},
      {"answer", "yes|no|ok|cancel",
       "queue the answer to the next message box; ok and cancel also answer the next dialog", 1, 1,
       &HeadlessDriver::answer},
      {"action", "INDEX", "select that row of the action list", 1, 1, &HeadlessDriver::action},
      {"click", "NAME [PATH]",
       "press a button of the current action's panel by its control name, as a click would; a "
       "file dialog the button opens chooses PATH. Any other NAME is a button of the next dialog "
       "that has buttons (Contour definition, Edge detectors, the grey-scale dialog), by its name "
       "or control name: Apply (OK_btn), Accept, Discard (Cancel_btn), Default (Thresh_btn), OK, "
       "Cancel. The dialog runs its clicks in order when it opens; Accept, Discard, OK and Cancel "
       "close it, otherwise it takes an ok or cancel as any dialog",
       1, 2, &HeadlessDriver::click},
      {"popup", "MENU INDEX",
       "check item INDEX (from 0) of a popup menu: PMenu11 ... PMenu17, WarpFields_pop, "
       "WarpMesh_pop",
       2, 2, &HeadlessDriver::popup},
      {"set", "NAME VALUE...",
       "set a parameter: foreground R G B, background R G B, a stored setting as Section/Key, "
       "or a control of a settings dialog (Size, Br3_Thickness, TrackEpsi) with its value "
       "(params lists them all)",
       2, Unbounded, &HeadlessDriver::set},
      {"brush", "files | load INDEX | save NAME DESCRIPTION | default",
       "the brush dialog's buttons: list the brush files as \"INDEX: description\", load one, "
       "save the dialog's values under a name, or reset the brush settings",
       1, 3, &HeadlessDriver::brush},
      {"params", "[PREFIX]", "list the parameters starting with PREFIX: name, value and (range)", 0,
       1, &HeadlessDriver::params},
      {"press", "X Y [shift] [ctrl] [alt] [right]",
       "press the left mouse button (the right one with right) on the current view, with the "
       "keys named held down",
       2, 6, &HeadlessDriver::press},
      {"move", "X Y [shift] [ctrl] [alt]",
       "move the mouse over the current view, with the keys named held down", 2, 5,
       &HeadlessDriver::move},
      {"release", "X Y [shift] [ctrl] [alt]",
       "release the button pressed last, with the keys named held down", 2, 5,
       &HeadlessDriver::release},
      {"doc", "SLOT", "make the document of that slot current", 1, 1, &HeadlessDriver::doc},
      {"reopen", "INDEX", "click entry INDEX (from 0, newest first) of the Reopen submenu", 1, 1,
       &HeadlessDriver::reopen},
      {"seed", "N", "seed the random generator", 1, 1, &HeadlessDriver::seed},
      {"pixel", "X Y [PLANE]",
       "print a pixel of Image or of PLANE: R G B, or one value for 8-bit planes", 2, 3,
       &HeadlessDriver::pixel},
      {"export", "PLANE PATH",
       "write Image, Backup, Mask, WorkMask or Contour as PNG (8-bit planes as grey)", 2, 2,
       &HeadlessDriver::exportPlane},
      {"status", "", "print the six status panels as \"panel N: text\"", 0, 0,
       &HeadlessDriver::status},
      {"state", "", "print the documents and the current one as \"key: value\" lines", 0, 0,
       &HeadlessDriver::state},
      {"objects", "",
       "print the vector layer of the current view: its mouse interaction, the ruler format "
       "(decimals, precision, scale) and one line per object from the bottom up: kind, "
       "identifier, style set, selection, points and look",
       0, 0, &HeadlessDriver::objects},
      {"type", "TEXT",
       "type TEXT into the text object just put on the current view (\\b takes a character "
       "back, \\n starts a line)",
       1, 1, &HeadlessDriver::type},
      {"font", "FAMILY HEIGHT [bold] [italic] [underline] [strikeout]",
       "the font the next font dialog chooses (HEIGHT in pixels); without it the dialog keeps "
       "the font it shows",
       2, 6, &HeadlessDriver::font},
      {"recent", "", "print the entries of the Reopen submenu as \"recent N: path\", newest first",
       0, 0, &HeadlessDriver::recent},
      {"clipboard", "",
       "print the clipboard's picture size as \"clipboard: W x H\", or \"clipboard:\" when it "
       "holds none",
       0, 0, &HeadlessDriver::clipboard},
      {"plugins", "",
       "list the plug-ins found as \"qpi N: caption (file)\" and \"qpv N: ...\" in menu order, "
       "then \"extensions:\" with every kind-extension-index entry",
       0, 0, &HeadlessDriver::plugins},
      {"plugin", "qpi|qpv INDEX",
       "run plug-in INDEX (from 0) of the QPI or QPV type plug-ins submenu, as its menu entry would",
       2, 2, &HeadlessDriver::plugin},
      {"describe", "qpi|qpv INDEX",
       "print what the plug-in browser shows for plug-in INDEX: \"description: LINE\" for each "
       "line, then \"site: ADDRESS\"",
       2, 2, &HeadlessDriver::describe},
  };
  return list;
}

// The Workspace receives the port by reference when it is constructed.
HeadlessDriver::HeadlessDriver(std::ostream& out, std::ostream& err)
    : out_(out),
      err_(err),
      port_(std::make_unique<ScriptPort>(out)),
      ws_(std::make_unique<Workspace>(*port_)) {
  // Links the port back to the workspace, which is only possible once both exist.
  port_->attach(ws_.get());
  ws_->firstShow();
  // The main window would close: its question, then every document goes.
  // A script never writes the stored settings.
  QObject::connect(ws_.get(), &Workspace::closeRequested, [this] {
    // The Exit question is answered from the answer queue. A "no" keeps every document and the
    // script goes on.
    if (!ws_->ShowMessageBox(1)) return;
    ws_->CloseAllDocuments();
    // Seen by run after the current line, which then stops reading the script.
    exited_ = true;
  });
}

// Defaulted here, where ScriptPort and Workspace are complete types, as destroying the unique_ptr
// members requires.
HeadlessDriver::~HeadlessDriver() = default;

int HeadlessDriver::run(std::istream& script) {
  std::string line;
  // Lines are numbered from 1 for error messages. An empty script returns ExitOk.
  for (int number = 1; std::getline(script, line); ++number) {
    const bool ok = runLine(line, number);
    // Flushing after every line keeps each line's printed report ahead of a later error on the
    // error stream.
    out_.flush();
    if (!ok) return ExitFailedLine;
    // Exit answered yes stops the run with ExitOk and ignores the remaining lines.
    if (exited_) break;
  }
  return ExitOk;
}

bool HeadlessDriver::runLine(std::string_view line, int number) {
  // Prints "line N: reason", flushes so the message is visible even if the process then ends, and
  // returns false so the caller can return it directly.
  auto fail = [&](const std::string& reason) {
    err_ << "line " << number << ": " << reason << '\n';
    err_.flush();
    return false;
  };
  const std::optional<Words> words = splitLine(line);
  if (!words) return fail("a double quote is not closed");
  // A line that yields no words succeeds without doing anything.
  if (words->empty()) return true;
  const std::string& name = words->front();
  for (const Verb& v : verbs()) {
    if (name != v.name) continue;
    const Words args(words->begin() + 1, words->end());
    // Example: "new 5" fails with "usage: new W H [INDEX]". A verb with no arguments prints only
    // its name.
    if (args.size() < v.minArgs || args.size() > v.maxArgs)
      return fail(std::string("usage: ") + v.name + (*v.arguments ? " " : "") + v.arguments);
    Outcome outcome = (this->*v.run)(args);
    // An error the program showed fails the line, whatever the verb made of it.
    const std::optional<QString> shown = port_->takeError();
    if (!outcome && shown) outcome = text(*shown);
    return outcome ? fail(*outcome) : true;
  }
  return fail("unknown command " + quote(name));
}

// --- documents and commands ----------------------------------------------------

HeadlessDriver::Outcome HeadlessDriver::runCommand(int tag) {
  // Builds the name used in every message. A negative tag (a command with no Tag) is named by its
  // caption alone; otherwise the number comes first, so tag 2 with caption "&Open" gives `command
  // 2 (Open)`.
  const CommandEntry* c = findCommand(tag);
  const std::string named = tag < 0 && c ? "command " + quote(commandCaption(*c))
                                          : "command " + std::to_string(tag) + (c ? " (" + commandCaption(*c) + ")" : "");
  // Checked before the enabled state, so a command that is not built reports that rather than
  // being disabled.
  if (!Workspace::commandBuilt(tag)) return named + " is not built yet";
  // SANE is started only by a script that scans.
  if (tag == 9 || tag == 10) {
    // Only for these two tags are the scan sources looked up now. An unavailability message fails
    // the command before anything runs.
    ws_->findScanSourcesNow();
    if (const QString missing = ws_->scanningUnavailable(); !missing.isEmpty()) return named + ": " + text(missing);
  }
  if (!ws_->commandEnabled(tag)) return named + " is disabled now";
  // Runs the command as its menu entry would. Any dialog or file request it raises is answered
  // from what the port was given beforehand.
  ws_->SettingsClick(tag);
  if (std::optional<std::string> e = port_->takeDialogError()) return named + ": " + *e;
  // A request the port had no file for is reported with the verb the script should use instead.
  if (port_->takeUnansweredFileRequest()) return named + " asks for a file to open: use open PATH";
  if (port_->takeUnansweredSaveRequest()) return named + " asks for a name to save under: use saveas PATH";
  if (const std::optional<QString> shown = port_->takeError()) return named + ": " + text(*shown);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::newImage(const Words& args) {
  const SettingsStore::Range w = storedRange(*ws_, "New_Image/Width");
  const SettingsStore::Range h = storedRange(*ws_, "New_Image/Height");
  const SettingsStore::Range i = storedRange(*ws_, "New_Image/Color_index");
  // The colour index defaults to the New dialog's preset, so a two-argument "new" keeps it.
  ScriptPort::NewImageValues values{0, 0, ws_->newImage.colorIndex};
  // Each bound comes from the stored-settings table, so the script accepts exactly what the dialog
  // would.
  if (Outcome o = intArgument("new", "width", args[0], w.min, w.max, values.width)) return o;
  if (Outcome o = intArgument("new", "height", args[1], h.min, h.max, values.height)) return o;
  if (args.size() > 2)
    if (Outcome o = intArgument("new", "colour index", args[2], i.min, i.max, values.colorIndex))
      return o;
  // The values stay in the port only while the New command runs, and are cleared afterwards so a
  // later New does not reuse them.
  port_->setNewImageValues(values);
  Outcome outcome = runCommand(1);
  port_->setNewImageValues(std::nullopt);
  return outcome;
}

HeadlessDriver::Outcome HeadlessDriver::open(const Words& args) {
  if (args[0].empty()) return "open: the file name is empty";
  // A relative path is resolved against the current working directory before the command sees it.
  port_->setOpenFile(QFileInfo(QString::fromStdString(args[0])).absoluteFilePath());
  Outcome outcome = runCommand(2);
  // Cleared whether or not the command succeeded.
  port_->setOpenFile({});
  return outcome;
}

HeadlessDriver::Outcome HeadlessDriver::saveAs(const Words& args) {
  if (args[0].empty()) return "saveas: the file name is empty";
  // As with open, the path is made absolute and held only for the duration of the command.
  port_->setSaveFile(QFileInfo(QString::fromStdString(args[0])).absoluteFilePath());
  Outcome outcome = runCommand(4);
  port_->setSaveFile({});
  return outcome;
}

HeadlessDriver::Outcome HeadlessDriver::command(const Words& args) {
  // Any word that parses as a number is treated as a Tag. Zero and negative numbers are refused
  // here, so a command without a Tag can only be reached by its caption.
  if (const std::optional<int> tag = parseInt(args[0])) {
    if (*tag <= 0 || !findCommand(*tag)) return "command: no menu command has Tag " + args[0];
    return runCommand(*tag);
  }
  // A command without a Tag, by its caption as shown, in any case.
  const QString wanted = QString::fromStdString(args[0]);
  for (const CommandEntry& c : commandTable()) {
    // Only entries with a negative id take part, and the comparison ignores case after the '&'
    // markers are removed. So "zoom in" matches a caption "Zoom &In", and the first match wins.
    if (c.id >= 0 || QString::fromStdString(commandCaption(c)).compare(wanted, Qt::CaseInsensitive) != 0)
      continue;
    return runCommand(c.id);
  }
  return "command: " + quote(args[0]) + " is neither a Tag nor the caption of a command without one";
}

HeadlessDriver::Outcome HeadlessDriver::answer(const Words& args) {
  static constexpr std::pair<const char*, Answer> Answers[] = {
      {"yes", Answer::Yes}, {"no", Answer::No}, {"ok", Answer::Ok}, {"cancel", Answer::Cancel}};
  // The words must match exactly, in lower case. Nothing is answered now; the answer waits in the
  // port's queue for the next message box or dialog.
  for (const auto& [word, a] : Answers)
    if (args[0] == word) {
      port_->queueAnswer(a);
      return std::nullopt;
    }
  return "answer: " + quote(args[0]) + " is not yes, no, ok or cancel";
}

HeadlessDriver::Outcome HeadlessDriver::action(const Words& args) {
  int index = 0;
  const int rows = ActionCount;
  // Rows run from 0 to ActionCount - 1.
  if (Outcome o = intArgument("action", "row", args[0], 0, rows - 1, index)) return o;
  ws_->selectAction(index);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::click(const Words& args) {
  // A panel button is only looked for when there is both an action entry and a current module.
  const ActionEntry* entry = actionEntry(ws_->lastAction());
  ActionModule* module = ws_->currentModule();
  if (entry && module)
    for (const ParamDecl& p : module->parameters().decls()) {
      // Only Button parameters whose control name equals the word match. A match here shadows a
      // dialog button with the same name.
      if (p.kind != ParamKind::Button || args[0] != p.control) continue;
      if (!module->controlShown(p) || !module->controlEnabled(p))
        return "click: " + args[0] + " is not offered now";
      // The chosen file is only set when PATH is given. It is cleared right after the click,
      // whether or not the button used it.
      if (args.size() > 1) {
        if (args[1].empty()) return "click: the file name is empty";
        port_->setChosenFile(QFileInfo(QString::fromStdString(args[1])).absoluteFilePath());
      }
      // Remembered so that a Save or Load error already shown in panel 0 before this click does
      // not fail it.
      const QString statusBefore = ws_->status(0);
      ws_->clickActionButton(*module, p);
      port_->setChosenFile({});
      if (port_->takeUnansweredChooseRequest())
        return "click: " + args[0] + " asks for a file: use click " + args[0] + " PATH";
      const QString& status = ws_->status(0);
      // The only failure signal read from a panel click is a new status text in panel 0 that
      // starts with one of these two prefixes.
      if (status != statusBefore &&
          (status.startsWith(QLatin1String("Save error:")) || status.startsWith(QLatin1String("Load error:"))))
        return "click: " + text(status);
      return std::nullopt;
    }
  // Reached only when no panel button matched. The click is queued, and the next dialog with
  // buttons runs it when it opens.
  if (ScriptPort::dialogButtonKnown(args[0])) {
    if (args.size() > 1) return "click: " + args[0] + " takes no file";
    port_->queueClick(args[0]);
    return std::nullopt;
  }
  // The two messages tell apart having no panel at all from having a panel that lacks the button.
  if (!entry || !module)
    return "click: the current action has no panel and no dialog has a button " + quote(args[0]);
  return "click: " + std::string(entry->panelClass) + " has no button " + quote(args[0]) +
         " and no dialog has one";
}

HeadlessDriver::Outcome HeadlessDriver::popup(const Words& args) {
  const PopupMenuEntry* menu = findPopupMenu(args[0].c_str());
  if (!menu) return "popup: unknown menu " + quote(args[0]);
  int item = 0;
  const int items = static_cast<int>(menu->items.size());
  // Items are counted from 0. A menu with no items gives the range 0..-1, which refuses every
  // index.
  if (Outcome o = intArgument("popup", "item", args[1], 0, items - 1, item)) return o;
  ws_->popupClick(menu->menu, item);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::reopen(const Words& args) {
  const int entries = static_cast<int>(ws_->recentFiles.items().size());
  // Checked first, so an empty submenu gives this message instead of a range of 0..-1.
  if (entries == 0) return "reopen: the Reopen submenu is empty";
  int index = 0;
  if (Outcome o = intArgument("reopen", "entry", args[0], 0, entries - 1, index)) return o;
  ws_->reopenRecent(index);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::doc(const Words& args) {
  int slot = 0;
  if (Outcome o = intArgument("doc", "slot", args[0], 0, MaxDocuments - 1, slot)) return o;
  // A slot in range may still be free. Only occupied slots can be selected.
  if (ws_->document(slot).IsFree) return "doc: slot " + args[0] + " holds no document";
  ws_->pageSelected(slot);
  return std::nullopt;
}

// --- parameters ------------------------------------------------------------------

HeadlessDriver::Outcome HeadlessDriver::set(const Words& args) {
  const QString name = QString::fromStdString(args[0]);
  for (const Parameter& p : parameters(*ws_))
    if (p.name == name || (!p.alias.isEmpty() && p.alias == name)) return p.set(Words(args.begin() + 1, args.end()));
  return "set: unknown parameter " + quote(args[0]) + " (params lists them)";
}

HeadlessDriver::Outcome HeadlessDriver::params(const Words& args) {
  // An empty prefix matches every name, since any string starts with the empty string. Only names
  // are compared, not aliases.
  const QString prefix = args.empty() ? QString() : QString::fromStdString(args[0]);
  bool any = false;
  for (const Parameter& p : parameters(*ws_)) {
    if (!p.name.startsWith(prefix)) continue;
    // One line per parameter: "name value (range)".
    out_ << text(p.name) << ' ' << text(p.value()) << " (" << text(p.range) << ")\n";
    any = true;
  }
  if (!any) return "params: no parameter starts with " + quote(args[0]);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::brush(const Words& args) {
  const std::string& what = args[0];
  const size_t words = args.size() - 1;
  // Each sub-command takes an exact number of further words. "brush load" with none fails with
  // "brush load takes 1 value".
  auto takes = [&what, words](size_t n) -> Outcome {
    if (words == n) return std::nullopt;
    return "brush " + what + " takes " + std::to_string(n) + (n == 1 ? " value" : " values");
  };
  if (what == "files") {
    if (Outcome o = takes(0)) return o;
    const QStringList descriptions = brushFileDescriptions(*ws_);
    for (int i = 0; i < descriptions.size(); ++i) out_ << i << ": " << text(descriptions[i]) << '\n';
    return std::nullopt;
  }
  if (what == "load") {
    if (Outcome o = takes(1)) return o;
    // The file list is read again here, so the index is checked against the files present now.
    const int files = static_cast<int>(brushFileDescriptions(*ws_).size());
    if (files == 0) return std::string("brush load: there are no brush files");
    int index = 0;
    if (Outcome o = intArgument("brush load", "index", args[1], 0, files - 1, index)) return o;
    if (!loadBrushFile(*ws_, index)) return "brush load: file " + args[1] + " gave no settings";
    return std::nullopt;
  }
  if (what == "save") {
    if (Outcome o = takes(2)) return o;
    // Saves the brush dialog's current values under the given name and description.
    if (!saveBrushFile(*ws_, brushFormOf(*ws_), QString::fromStdString(args[1]),
                       QString::fromStdString(args[2]))) {
      // Prefers the error the program showed, which also keeps runLine from adding it to the next
      // line.
      const std::optional<QString> shown = port_->takeError();
      return "brush save: " + (shown ? text(*shown) : quote(args[1]) + " could not be written");
    }
    return std::nullopt;
  }
  if (what == "default") {
    if (Outcome o = takes(0)) return o;
    resetBrushSettings(*ws_);
    return std::nullopt;
  }
  return "brush: " + quote(what) + " is not files, load, save or default";
}

HeadlessDriver::Outcome HeadlessDriver::seed(const Words& args) {
  // Accepts the whole uint64_t range, 0 to 2^64 - 1, which is the number quoted in the message.
  const std::optional<uint64_t> n = parseUnsigned(args[0]);
  if (!n)
    return "seed: " + quote(args[0]) + " is not a whole number from 0 to 18446744073709551615";
  ws_->random.seed(*n);
  return std::nullopt;
}

// --- mouse --------------------------------------------------------------------------

// Coordinates, then the keys held and, where `buttons`, the button.
HeadlessDriver::Outcome HeadlessDriver::mouseWords(const Words& args, const char* verb,
                                                   bool buttons, MouseEvent& event) {
  // Words 0 and 1 are the coordinates. The rest are modifiers in any order, and a repeated one has
  // no further effect.
  if (Outcome o = coordinates(verb, args, event.x, event.y)) return o;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "shift")
      event.keys.shift = true;
    else if (word == "ctrl")
      event.keys.ctrl = true;
    else if (word == "alt")
      event.keys.alt = true;
    else if (word == "right" && buttons)
      event.button = Workspace::MouseButton::Right;
    else
      return std::string(verb) + ": " + quote(word) + " is not shift, ctrl" +
             (buttons ? ", alt or right" : " or alt");
  }
  // Checked after parsing, so a mistyped word is reported even when no document is open.
  if (!ws_->hasImage()) return std::string(verb) + ": no document is open";
  // A button held on a document that has since gone counts as released.
  if (held_ && !ws_->document(heldSlot_).hasImage()) held_.reset();
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::press(const Words& args) {
  MouseEvent e;
  if (Outcome o = mouseWords(args, "press", true, e)) return o;
  // Only one button can be down at a time; a second press without a release fails.
  if (held_)
    return std::string("press: the ") +
           (*held_ == Workspace::MouseButton::Right ? "right" : "left") +
           " button is still down (release it first)";
  // The button and slot are recorded before the view sees the press.
  held_ = e.button;
  heldSlot_ = ws_->CurrentIndex();
  ws_->PaintViewMouseDown(heldSlot_, e.button, e.keys, e.x, e.y);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::move(const Words& args) {
  MouseEvent e;
  if (Outcome o = mouseWords(args, "move", false, e)) return o;
  // Moves go to the current view whether or not a button is down.
  ws_->PaintViewMouseMove(ws_->CurrentIndex(), e.keys, e.x, e.y);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::release(const Words& args) {
  MouseEvent e;
  if (Outcome o = mouseWords(args, "release", false, e)) return o;
  // The held state is cleared before the view sees the release. The button comes from the press;
  // the keys come from this line.
  if (!held_) return "release: no button is down (press first)";
  const Workspace::MouseButton button = *held_;
  held_.reset();
  ws_->PaintViewMouseUp(ws_->CurrentIndex(), button, e.keys, e.x, e.y);
  return std::nullopt;
}

// --- pixels ---------------------------------------------------------------------------

HeadlessDriver::Outcome HeadlessDriver::pixel(const Words& args) {
  int x = 0, y = 0;
  // Coordinates are parsed before the document check, so malformed numbers are reported first.
  if (Outcome o = coordinates("pixel", args, x, y)) return o;
  if (!ws_->hasImage()) return "pixel: no document is open";
  PlaneView view;
  // Without a third word the Image plane is read.
  if (Outcome o =
          planeOf("pixel", *ws_->CurrentDocument(), args.size() > 2 ? args[2] : "Image", view))
    return o;
  const int width = view.rgb ? view.rgb->width() : view.grey->width();
  const int height = view.rgb ? view.rgb->height() : view.grey->height();
  // Coordinates are checked against the chosen plane's own size.
  if (x < 0 || y < 0 || x >= width || y >= height)
    return "pixel: (" + args[0] + ", " + args[1] + ") is outside the " + std::to_string(width) +
           " x " + std::to_string(height) + " picture";
  if (view.rgb) {
    const uint8_t* p = view.rgb->pictureRow(y) + 3 * x;
    // The 24-bit planes hold each pixel as blue, green, red, so the bytes are printed in reverse
    // to give R G B.
    out_ << int{p[2]} << ' ' << int{p[1]} << ' ' << int{p[0]} << '\n';
  } else {
    // An 8-bit plane prints its single value.
    out_ << int{view.grey->pictureRow(y)[x]} << '\n';
  }
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::exportPlane(const Words& args) {
  if (!ws_->hasImage()) return "export: no document is open";
  if (args[1].empty()) return "export: the file name is empty";
  PlaneView view;
  if (Outcome o = planeOf("export", *ws_->CurrentDocument(), args[0], view)) return o;
  QImage picture;
  if (view.rgb) {
    // Format_BGR888 has the same byte order as the plane, so each row is copied unchanged.
    picture = QImage(view.rgb->width(), view.rgb->height(), QImage::Format_BGR888);
    if (!picture.isNull())
      for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), view.rgb->pictureRow(y),
                    static_cast<size_t>(picture.width()) * 3);
  } else {
    // 8-bit planes are written as grey, one byte per pixel.
    picture = QImage(view.grey->width(), view.grey->height(), QImage::Format_Grayscale8);
    if (!picture.isNull())
      for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), view.grey->pictureRow(y),
                    static_cast<size_t>(picture.width()));
  }
  // A null QImage here means the allocation failed, since empty planes were refused earlier.
  if (picture.isNull()) return "export: out of memory for the " + args[0] + " plane";
  // The format is forced to PNG, whatever extension the path has.
  if (!picture.save(QString::fromStdString(args[1]), "PNG"))
    return "export: cannot write " + quote(args[1]);
  return std::nullopt;
}

// --- plug-ins --------------------------------------------------------------------------

HeadlessDriver::Outcome HeadlessDriver::pluginWords(const char* verb, const Words& args, int& kind,
                                                    int& index) {
  // Shared by plugin and describe: picks the list by kind, then checks the index against that
  // list's size.
  if (args[0] == "qpi")
    kind = ImagePlugin;
  else if (args[0] == "qpv")
    kind = VideoPlugin;
  else
    return std::string(verb) + ": " + quote(args[0]) + " is not qpi or qpv";
  const int count = static_cast<int>(ws_->plugins(kind).size());
  // Checked first, so an empty list does not give a range of 0..-1.
  if (count == 0) return std::string(verb) + ": no " + args[0] + " plug-in was found (plugins lists them)";
  return intArgument(verb, "index", args[1], 0, count - 1, index);
}

HeadlessDriver::Outcome HeadlessDriver::plugins(const Words&) {
  // Image plug-ins are listed first, then video plug-ins, each numbered from 0 in menu order,
  // which is the index plugin and describe take.
  for (int kind : {ImagePlugin, VideoPlugin}) {
    const std::vector<PluginEntry>& list = ws_->plugins(kind);
    for (size_t i = 0; i < list.size(); ++i)
      out_ << (kind == ImagePlugin ? "qpi " : "qpv ") << i << ": " << text(list[i].caption) << " ("
           << text(list[i].fileName) << ")\n";
  }
  out_ << "extensions:";
  // Every extension is printed on the one "extensions:" line, separated by blanks.
  for (const QString& e : ws_->pluginExtensions()) out_ << ' ' << text(e);
  out_ << '\n';
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::plugin(const Words& args) {
  int kind = 0, index = 0;
  if (Outcome o = pluginWords("plugin", args, kind, index)) return o;
  // Errors the plug-in run shows reach runLine through the port's error.
  ws_->RunPlugin(index, kind);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::describe(const Words& args) {
  int kind = 0, index = 0;
  if (Outcome o = pluginWords("describe", args, kind, index)) return o;
  const std::optional<PluginDescription> d = ws_->describePlugin(kind, index);
  // No description gives no output and still succeeds.
  if (!d) return std::nullopt;
  // An empty line prints as "description:" with no trailing blank. The same rule applies to the
  // site line, the status panels and state.
  for (const QString& line : d->lines) out_ << "description:" << (line.isEmpty() ? "" : " ") << text(line) << '\n';
  out_ << "site:" << (d->link.isEmpty() ? "" : " ") << text(d->link) << '\n';
  return std::nullopt;
}

// --- reports ----------------------------------------------------------------------------

HeadlessDriver::Outcome HeadlessDriver::status(const Words&) {
  // Panels run from 0 to StatusPanelCount - 1.
  for (int panel = 0; panel < StatusPanelCount; ++panel) {
    const std::string t = text(ws_->status(panel));
    out_ << "panel " << panel << ':' << (t.empty() ? "" : " ") << t << '\n';
  }
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::recent(const Words&) {
  const QStringList& items = ws_->recentFiles.items();
  // Printed in the submenu's order, newest first, with the index that reopen takes.
  for (int i = 0; i < items.size(); ++i) out_ << "recent " << i << ": " << text(items[i]) << '\n';
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::clipboard(const Words&) {
  // A null picture means the clipboard holds no image; the line then stays "clipboard:".
  const QImage picture = port_->clipboardImage();
  out_ << "clipboard:";
  if (!picture.isNull()) out_ << ' ' << picture.width() << " x " << picture.height();
  out_ << '\n';
  return std::nullopt;
}

namespace {

// Indexed by the object kind's integer value, so the words must follow the enum's order.
constexpr const char* KindWords[vect::KindCount] = {"none", "line", "box",  "ellipse",  "arc",
                                                    "bitmap", "text", "ruler", "polyline"};
// Indexed by the layer's interaction value, so the words must follow that enum's order too.
constexpr const char* InteractionWords[] = {"none", "putline", "putbox", "putellipse",
                                            "puttext", "putruler", "putpolyline", "select"};

// QString::number uses the shortest general form with six significant digits, so 2.0 prints as "2"
// and 0.5 as "0.5".
std::string number(double v) { return QString::number(v).toStdString(); }

// Commas with no blanks keep a whole colour as one word in the objects line.
std::string rgbOf(uint32_t colorRef) {
  const ColorRecord c = ColorRecord::fromColorRef(colorRef);
  return std::to_string(c.red()) + ',' + std::to_string(c.green()) + ',' + std::to_string(c.blue());
}

// A string in double quotes, with quotes, backslashes and line breaks escaped.
std::string quoted(const QString& s) {
  std::string out = "\"";
  // Works on the UTF-8 bytes, so non-ASCII characters pass through unchanged. A line break becomes
  // the two characters \n, keeping each object on one output line.
  for (const char c : s.toStdString()) {
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + '"';
}

}  // namespace

HeadlessDriver::Outcome HeadlessDriver::objects(const Words&) {
  if (!ws_->hasImage()) return "objects: no document is open";
  const vect::VectorLayer& layer = ws_->CurrentDocument()->vectors;
  // The interaction, the ruler and the count come first. Then one line follows per object, in
  // layer order from index 0.
  out_ << "interaction: " << InteractionWords[static_cast<int>(layer.interaction())] << '\n';
  const vect::RulerFormat& r = layer.ruler();
  out_ << "ruler: " << r.digits << ' ' << r.precision << ' ' << number(r.scale) << '\n';
  out_ << "objects: " << layer.count() << '\n';
  for (int i = 0; i < layer.count(); ++i) {
    const vect::Object& o = layer.at(i);
    const vect::Look& l = o.look;
    out_ << "object " << i << ": " << KindWords[static_cast<int>(o.kind)] << " id=" << o.id
         << " style=" << int{o.style} << " selected=" << (layer.isSelected(layer.handleAt(i)) ? 1 : 0)
         << " points=";
    // Points are printed as x,y pairs separated by blanks.
    for (size_t k = 0; k < o.points.size(); ++k)
      out_ << (k ? " " : "") << number(o.points[k].x()) << ',' << number(o.points[k].y());
    out_ << " pen=" << rgbOf(l.penColor) << " width=" << l.penWidth << " pstyle=" << int(l.penStyle)
         << " brush=" << rgbOf(l.brushColor) << " bstyle=" << int(l.brushStyle) << " begin=" << int(l.beginShape)
         << " end=" << int(l.endShape) << " angle=" << number(l.fontAngle) << " align=" << int(l.align)
         << " units=" << int(l.units) << " font=" << quoted(l.font.family) << ',' << l.font.height
         << " text=" << quoted(o.text) << '\n';
  }
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::type(const Words& args) {
  if (!ws_->hasImage()) return "type: no document is open";
  // The script's escapes: \b takes a character back, \n starts a line.
  QString typed;
  const QString word = QString::fromStdString(args[0]);
  for (qsizetype i = 0; i < word.size(); ++i) {
    if (word[i] == QLatin1Char('\\') && i + 1 < word.size()) {
      const QChar next = word[++i];
      typed += next == QLatin1Char('b') ? QChar(u'\b') : next == QLatin1Char('n') ? QChar(u'\n') : next;
    } else {
      typed += word[i];
    }
  }
  // The whole text goes to the view at once. A false return means no text object is taking typing
  // there.
  if (!ws_->PaintViewKeyPress(ws_->CurrentIndex(), typed))
    return std::string("type: no text object is being typed on the current view");
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::font(const Words& args) {
  vect::Font f;
  f.family = QString::fromStdString(args[0]);
  // A family made only of blanks counts as empty.
  if (f.family.trimmed().isEmpty()) return std::string("font: the family is empty");
  // Heights run from 1 to vect::MaxFontHeight pixels.
  if (Outcome o = intArgument("font", "height", args[1], 1, vect::MaxFontHeight, f.height)) return o;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "bold")
      f.bold = true;
    else if (args[i] == "italic")
      f.italic = true;
    else if (args[i] == "underline")
      f.underline = true;
    else if (args[i] == "strikeout")
      f.strikeOut = true;
    else
      return "font: " + quote(args[i]) + " is not bold, italic, underline or strikeout";
  }
  // Kept in the port until the next font dialog takes it.
  port_->setChosenFont(f);
  return std::nullopt;
}

HeadlessDriver::Outcome HeadlessDriver::state(const Words&) {
  auto line = [this](const char* key, const std::string& value) {
    out_ << key << ':' << (value.empty() ? "" : " ") << value << '\n';
  };
  // Joins slot numbers with single blanks; an empty range gives an empty value.
  auto list = [](auto&& values) {
    std::string s;
    for (const int slot : values) s += (s.empty() ? "" : " ") + std::to_string(slot);
    return s;
  };
  auto rgb = [](const ColorRecord& c) {
    return std::to_string(c.red()) + ' ' + std::to_string(c.green()) + ' ' +
           std::to_string(c.blue());
  };
  std::vector<int> used;
  // Occupied slots in ascending order; "pages" below gives the order the workspace reports.
  for (int slot = 0; slot < MaxDocuments; ++slot)
    if (!ws_->document(slot).IsFree) used.push_back(slot);
  const ImageDocument* d = ws_->CurrentDocument();
  line("documents", std::to_string(ws_->DocumentCount()));
  line("current", std::to_string(ws_->CurrentIndex()));
  line("slots", list(used));
  line("pages", list(ws_->pages()));
  // With no current document these keys print empty, 0 or "0".
  line("file", d ? text(d->FileName) : std::string());
  line("untitled", d && d->IsUntitled ? "1" : "0");
  line("width", std::to_string(d ? d->Width : 0));
  line("height", std::to_string(d ? d->Height : 0));
  line("zoom", text(QString::number(ws_->zoom())));
  line("origin", d ? std::to_string(d->viewX) + ' ' + std::to_string(d->viewY) : std::string());
  line("centred", d && d->centred ? "1" : "0");
  const int slot = ws_->CurrentIndex();
  // A negative current index, meaning no document, gives an undo count of 0 without asking for a
  // ring.
  line("undo", std::to_string(slot >= 0 ? ws_->undoRing(slot).count() : 0));
  line("action", std::to_string(ws_->lastAction()));
  line("toolstate", std::to_string(d ? d->ToolState : 0));
  line("dragmode", std::to_string(d ? d->DragMode : 0));
  line("contour", d && d->Contour ? "1" : "0");
  line("caption", text(ws_->caption()));
  line("foreground", rgb(ws_->foreground));
  line("background", rgb(ws_->background));
  return std::nullopt;
}

// --- entry points -------------------------------------------------------------------------

void printUsage(std::ostream& out) {
  out << "usage: quirinova24 [PICTURE]          start the editor, opening PICTURE\n"
         "       quirinova24 --headless SCRIPT  run SCRIPT with no window (- for standard input)\n"
         "       quirinova24 --help             show this text\n"
         "\n"
         "A script holds one command per line. Blanks separate the arguments, double\n"
         "quotes group one, and # at the start of a word starts a comment. The first\n"
         "line that fails prints \"line N: reason\" on standard error and ends the run\n"
         "with status 2; a script that cannot be read ends it with status 1.\n"
         "Every message box prints \"message N\" and takes its answer from the queue\n"
         "filled by answer (OK or Yes when it is empty). A dialog opened by a command\n"
         "takes an ok or cancel that is first in the queue, leaving yes and no to the\n"
         "message boxes, and is confirmed with its current values unless it took a\n"
         "cancel. The buttons of a dialog are clicked before the command that opens\n"
         "it: the dialog runs them when it opens. Dialog values are set with set\n"
         "before the command too. Coordinates are picture coordinates, y = 0 at the\n"
         "top. A headless run never writes the stored settings.\n"
         "\n"
         "Commands:\n";
  // Verbs appear in table order: the name and usage on one line, then the help wrapped below it.
  for (const HeadlessDriver::Verb& v : HeadlessDriver::verbs()) {
    out << "  " << v.name << (*v.arguments ? " " : "") << v.arguments << '\n';
    // The help wrapped at 80 columns, indented by six.
    std::string_view help = v.help;
    while (!help.empty()) {
      size_t cut = help.size();
      // Six blanks of indent plus at most 74 characters keep each line within 80 columns.
      if (cut > 74) {
        // Cuts at the last blank at or before position 74. For example, with blanks at 70 and 80,
        // the line takes 70 characters.
        cut = help.rfind(' ', 74);
        if (cut == std::string_view::npos) cut = 74;
      }
      out << "      " << help.substr(0, cut) << '\n';
      // Skips the blank at the cut as well. The min keeps the last piece from removing past the
      // end.
      help.remove_prefix(std::min(help.size(), cut + 1));
    }
  }
}

int runScript(std::istream& script, std::ostream& out, std::ostream& err) {
  // Each script gets its own driver, and so its own workspace, starting fresh.
  HeadlessDriver driver(out, err);
  return driver.run(script);
}

int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err) {
  // "-" reads the script from standard input.
  if (path == "-") return runScript(std::cin, out, err);
  QFile file(QString::fromStdString(path));
  // A directory is refused explicitly, alongside a file that cannot be opened.
  if (QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly)) {
    err << "quirinova24: cannot read the script " << quote(path) << '\n';
    return ExitUnreadable;
  }
  // The whole file is read before the first line runs, so a read error is reported without running
  // any of it.
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    err << "quirinova24: cannot read the script " << quote(path) << '\n';
    return ExitUnreadable;
  }
  std::istringstream script(bytes.toStdString());
  return runScript(script, out, err);
}

int headlessMain(int& argc, char* argv[]) {
  // Exactly three arguments: the program, the headless switch and the script path.
  if (argc != 3) {
    std::cerr << "quirinova24: --headless takes one script (- for standard input)\n\n";
    printUsage(std::cerr);
    return ExitUnreadable;
  }
  // Copied before QGuiApplication is built, because Qt may remove the options it recognises from
  // argv.
  const std::string path = argv[2];
  // Text (vector objects, the text tool) needs the font database, which
  // comes with a QGuiApplication; the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Qt uses these names to form its default settings and standard locations, so they are set
  // before any script line runs.
  QCoreApplication::setOrganizationName(QStringLiteral("Quirinova_24"));
  QCoreApplication::setApplicationName(QStringLiteral("Quirinova_24"));
  return runScriptFile(path, std::cout, std::cerr);
}

}  // namespace q24::cli

/*
 * Tests the headless driver, which runs line scripts against a Workspace. Each test feeds script
 * text through the fixture's run or through a fresh HeadlessDriver, then checks the exit status,
 * the exact text on the output and error streams, and workspace fields read directly. HeadlessTest
 * adds stateOf, which runs the `state` command and picks one "key: value" line out of its report.
 * The fixture's streams collect text across calls, so a test calls output() or err.str({}) to
 * clear them before it checks what one run wrote.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "actions/draw.h"
#include "actions/vector_objects.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "files/user_files.h"
#include "headless.h"
#include "headless_fixture.h"
#include "paint/settings_dialogs.h"
#include "platform/modules/module_loader.h"

namespace q24::cli {
namespace {

// Adds readers of single `state` keys on top of the fixture's driver and streams.
class HeadlessTest : public HeadlessFixture {
 protected:
  // The value of one key of `state`.
  std::string stateOf(const std::string& key) {
    // Discards any output still pending, so the lines parsed below come from this `state` report
    // alone.
    output();
    EXPECT_EQ(run("state"), ExitOk);
    std::istringstream lines(output());
    // The first line that begins with "key:" wins; for key "zoom" and line "zoom: 100" the length
    // 9 exceeds 5, so the value starts at offset 6 and gives "100", while a bare "file:" gives the
    // empty string.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(key + ":", 0) == 0)
        return line.size() > key.size() + 1 ? line.substr(key.size() + 2) : "";
    // Non-fatal, so the test goes on with an empty value, which fails its own comparison.
    ADD_FAILURE() << "no state key " << key;
    return {};
  }
  int documents() { return std::stoi(stateOf("documents")); }
};

// A 5 x 4 picture whose every pixel differs: (x * 50, y * 60, 7 + x + y).
QImage fixturePicture() {
  // Channels stay in 0..255: the largest are x = 4 giving red 200, y = 3 giving green 180, and
  // blue 7 + 4 + 3 = 14.
  QImage picture(5, 4, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 50, y * 60, 7 + x + y));
  return picture;
}

// A fresh driver's full `state` then `status` report, with nothing on the error stream.
TEST_F(HeadlessTest, StartsEmpty) {
  EXPECT_EQ(run("state\nstatus"), ExitOk);
  EXPECT_EQ(
      output(),
      "documents: 0\ncurrent: -1\nslots:\npages:\nfile:\nuntitled: 0\nwidth: 0\nheight: 0\n"
      "zoom: 100\norigin:\ncentred: 0\nundo: 0\naction: 0\ntoolstate: 0\ndragmode: 0\ncontour: 0\n"
      "caption: Quirinova_24 \n"
      "foreground: 255 255 255\nbackground: 0 0 0\n"
      "panel 0: Drawing ...\npanel 1: X =  Y =\npanel 2:\npanel 3: Contour: OFF\n"
      "panel 4: Restrict: 0\npanel 5: Free Hand\n");
  // err is read directly rather than through error(), which would also clear it.
  EXPECT_EQ(err.str(), "");
}

// Every script must end with ExitFailedLine and exactly one error line naming the line number and
// the reason.
TEST_F(HeadlessTest, FailingLinesNameTheirNumberAndReason) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"frobnicate", "line 1: unknown command \"frobnicate\"\n"},
      {"# comment\n\nnew 10", "line 3: usage: new W H [INDEX]\n"},
      {"status now", "line 1: usage: status\n"},
      {"open \"/tmp/x", "line 1: a double quote is not closed\n"},
      {"new 1 10", "line 1: new: width 1 is not in 2..9999\n"},
      {"new 10 ten", "line 1: new: height \"ten\" is not a whole number\n"},
      {"new 10 10000", "line 1: new: height 10000 is not in 2..9999\n"},
      {"new 10 10 4", "line 1: new: colour index 4 is not in 0..3\n"},
      {"new 10 10\ncommand 4",
       "line 2: command 4 (Save As...) asks for a name to save under: use saveas PATH\n"},
      {"command 0", "line 1: command: no menu command has Tag 0\n"},
      {"command -1", "line 1: command: no menu command has Tag -1\n"},
      {"command 99999", "line 1: command: no menu command has Tag 99999\n"},
      {"command new", "line 1: command: \"new\" is neither a Tag nor the caption of a command without one\n"},
      {"command 2", "line 1: command 2 (Open...) asks for a file to open: use open PATH\n"},
      {"new 10 10\nsaveas /nonexistent-q24-folder/x.bmp",
       "line 2: command 4 (Save As...): Save error: /nonexistent-q24-folder/x.bmp could not be "
       "written: No such file or directory\n"},
      {"new 10 10\nsaveas /tmp/x.unknown",
       "line 2: command 4 (Save As...): Save error: no picture format has the extension of "
       "/tmp/x.unknown\n"},
      {"saveas \"\"", "line 1: saveas: the file name is empty\n"},
      {"answer maybe", "line 1: answer: \"maybe\" is not yes, no, ok or cancel\n"},
      {"action 16", "line 1: action: row 16 is not in 0..15\n"},
      {"popup PMenu99 0", "line 1: popup: unknown menu \"PMenu99\"\n"},
      {"popup PMenu12 14", "line 1: popup: item 14 is not in 0..13\n"},
      {"set Nope/Key 1", "line 1: set: unknown parameter \"Nope/Key\" (params lists them)\n"},
      {"set new_image/Width 10",
       "line 1: set: unknown parameter \"new_image/Width\" (params lists them)\n"},
      {"set New_Image/Width 1", "line 1: New_Image/Width: 1 is not in 2..9999\n"},
      {"set New_Image/Width wide", "line 1: New_Image/Width: \"wide\" is not a whole number\n"},
      {"set New_Image/Width 10 20", "line 1: New_Image/Width takes one value\n"},
      {"set View/Scroll maybe", "line 1: View/Scroll: \"maybe\" is not true or false\n"},
      {"set File_Formats/GIF_Version GIF90a",
       "line 1: File_Formats/GIF_Version: \"GIF90a\" is not one of GIF89a|GIF87a\n"},
      {"set foreground 1 2", "line 1: foreground takes three values: R G B\n"},
      {"set background 1 2 256", "line 1: background: \"256\" is not in 0..255\n"},
      {"set foreground", "line 1: usage: set NAME VALUE...\n"},
      {"params Zzz", "line 1: params: no parameter starts with \"Zzz\"\n"},
      {"press 1 2", "line 1: press: no document is open\n"},
      {"release 1 2", "line 1: release: no document is open\n"},
      {"move 1 2", "line 1: move: no document is open\n"},
      {"new 10 10\nrelease 1 2", "line 2: release: no button is down (press first)\n"},
      {"new 10 10\npress 1 2\nrelease 1 2\nrelease 1 2",
       "line 4: release: no button is down (press first)\n"},
      {"new 10 10\npress 1 2\npress 3 4",
       "line 3: press: the left button is still down (release it first)\n"},
      {"new 10 10\npress 1 2 right\npress 3 4 ctrl",
       "line 3: press: the right button is still down (release it first)\n"},
      {"new 10 10\npress 1 2 middle",
       "line 2: press: \"middle\" is not shift, ctrl, alt or right\n"},
      {"new 10 10\npress 1 2\nrelease 1 2 right",
       "line 3: release: \"right\" is not shift, ctrl or alt\n"},
      {"new 10 10\nmove 1 2 right", "line 2: move: \"right\" is not shift, ctrl or alt\n"},
      {"new 10 10\npress one 2", "line 2: press: \"one\" is not a whole number\n"},
      {"new 10 10\nmove 1 2.5", "line 2: move: \"2.5\" is not a whole number\n"},
      {"new 10 10\nrelease 99999999999 0",
       "line 2: release: \"99999999999\" is not a whole number\n"},
      {"new 10 10\npress 1 2 shift ctrl alt right shift",
       "line 2: usage: press X Y [shift] [ctrl] [alt] [right]\n"},
      {"new 10 10\nmove 1", "line 2: usage: move X Y [shift] [ctrl] [alt]\n"},
      {"doc 32", "line 1: doc: slot 32 is not in 0..31\n"},
      {"new 10 10\ndoc 3", "line 2: doc: slot 3 holds no document\n"},
      {"seed -1", "line 1: seed: \"-1\" is not a whole number from 0 to 18446744073709551615\n"},
      {"pixel 0 0", "line 1: pixel: no document is open\n"},
      {"new 10 8\npixel 10 0", "line 2: pixel: (10, 0) is outside the 10 x 8 picture\n"},
      {"new 10 8\npixel 0 -1", "line 2: pixel: (0, -1) is outside the 10 x 8 picture\n"},
      {"new 10 8\npixel 0 0 Contour", "line 2: pixel: the document has no contour\n"},
      {"new 10 8\npixel 0 0 Alpha",
       "line 2: pixel: unknown plane \"Alpha\" (Image, Backup, Mask, WorkMask or Contour)\n"},
      {"export Image /tmp/x.png", "line 1: export: no document is open\n"},
      {"new 10 8\nexport Image /nonexistent-folder/x.png",
       "line 2: export: cannot write \"/nonexistent-folder/x.png\"\n"},
  };
  // A new driver for each case, so no document, queued answer or setting from an earlier case
  // reaches the next.
  for (const Case& c : cases) {
    std::ostringstream o, e;
    HeadlessDriver d(o, e);
    std::istringstream in(c.script);
    EXPECT_EQ(d.run(in), ExitFailedLine) << c.script;
    EXPECT_EQ(e.str(), c.error) << c.script;
  }
}

// Save As names the document after the file; the file opens with the same
// pixels, and the format follows the extension with the File_Formats options.
TEST_F(HeadlessTest, SaveAsWritesThePictureAndNamesTheDocument) {
  QTemporaryDir dir;
  const QImage picture = fixturePicture();
  const QString source = dir.filePath(QStringLiteral("in.png"));
  ASSERT_TRUE(picture.save(source));
  // For each extension: open the PNG, save it under the new name, check the document's name, then
  // reopen the saved file and read back two pixels.
  for (const char* name : {"out.png", "out.bmp", "out.tga", "out.pcx", "out.tif"}) {
    SCOPED_TRACE(name);
    const std::string target = dir.filePath(QString::fromLatin1(name)).toStdString();
    // The error text is printed when the run fails.
    ASSERT_EQ(run("open " + source.toStdString() + "\nsaveas " + target), ExitOk) << err.str();
    EXPECT_EQ(stateOf("file"), target);
    // After Save As the document counts as no longer untitled.
    EXPECT_EQ(stateOf("untitled"), "0");
    ASSERT_EQ(run("open " + target), ExitOk) << err.str();
    // Clears the output of the two stateOf calls, so only the pixel lines are compared.
    output();
    ASSERT_EQ(run("pixel 4 3\npixel 1 2"), ExitOk);
    // From fixturePicture: (4, 3) gives 4 * 50, 3 * 60 and 7 + 4 + 3, which is 200 180 14; (1, 2)
    // gives 50 120 10.
    EXPECT_EQ(output(), "200 180 14\n50 120 10\n");
  }
}

// The third line never runs once the second fails.
TEST_F(HeadlessTest, RunStopsAtTheFirstFailingLine) {
  EXPECT_EQ(run("new 10 10\nnope\nnew 20 20"), ExitFailedLine);
  EXPECT_EQ(err.str(), "line 2: unknown command \"nope\"\n");
  // Only the first `new` ran, so one document exists.
  EXPECT_EQ(ws().DocumentCount(), 1);
}

// --- messages and dialogs ------------------------------------------------------

TEST_F(HeadlessTest, MessageAnsweredCancelKeepsTheDocument) {
  // The queued cancel answers the close question, message 4, that command 8 asks, so the document
  // stays; the ok queued next lets the close go through.
  ASSERT_EQ(run("new 8 8\nanswer cancel\ncommand 8"), ExitOk);
  EXPECT_EQ(output(), "message 4\n");
  EXPECT_EQ(documents(), 1);
  ASSERT_EQ(run("answer ok\ncommand 8"), ExitOk);
  EXPECT_EQ(output(), "message 4\n");
  EXPECT_EQ(documents(), 0);
}

// Two runs of command 14 paint the background colour and leave two undo snapshots.
TEST_F(HeadlessTest, CommandElevenUndoesAndStateCountsSnapshots) {
  ASSERT_EQ(run("new 6 4 0\nset background 10 20 30\ncommand 14\ncommand 14"), ExitOk);
  EXPECT_EQ(stateOf("undo"), "2");
  ASSERT_EQ(run("pixel 0 0"), ExitOk);
  EXPECT_EQ(output(), "10 20 30\n");
  // Two undos bring back the white of colour index 0 and empty the undo count.
  ASSERT_EQ(run("command 11\ncommand 11\npixel 0 0"), ExitOk);
  EXPECT_EQ(output(), "255 255 255\n");
  EXPECT_EQ(stateOf("undo"), "0");
  EXPECT_EQ(run("command 11"), ExitFailedLine);  // nothing left: the command is disabled
}

// Four snapshots are taken first, so the smaller limit below has snapshots to drop.
TEST_F(HeadlessTest, UndoSettingsTakeEffectAsThePreferencesWould) {
  ASSERT_EQ(run("new 4 4\ncommand 14\ncommand 14\ncommand 14\ncommand 14"), ExitOk);
  EXPECT_EQ(stateOf("undo"), "4");
  // A ring of 2 keeps the newest two snapshots.
  ASSERT_EQ(run("set UndoBuffer/MaxBuff 2"), ExitOk);
  // Lowering MaxBuff takes effect at once on the snapshots already held.
  EXPECT_EQ(stateOf("undo"), "2");
  // Further snapshots still never exceed the ring of 2.
  ASSERT_EQ(run("command 14\ncommand 14\ncommand 14"), ExitOk);
  EXPECT_EQ(stateOf("undo"), "2");
}

// With no queued answer each question gets the answer that proceeds: command 97's message 31 adds
// a clone and message 4 then closes one document, leaving one.
TEST_F(HeadlessTest, MessagesWithoutQueuedAnswerProceed) {
  ASSERT_EQ(run("new 8 8\ncommand 97\ncommand 8"), ExitOk);
  EXPECT_EQ(output(), "message 31\nmessage 4\n");
  EXPECT_EQ(documents(), 1);
}

// Queued answers are used first-in first-out: the first clone question gets no, the second yes, so
// new plus one clone makes two documents.
TEST_F(HeadlessTest, AnswersAreTakenInOrder) {
  ASSERT_EQ(run("new 8 8\nanswer no\nanswer yes\ncommand 97\ncommand 97"), ExitOk);
  EXPECT_EQ(output(), "message 31\nmessage 31\n");
  EXPECT_EQ(documents(), 2);
}

TEST_F(HeadlessTest, ErrorBoxTakesAnAnswerAndCannotStop) {
  // The open dialog leaves "no" to message 6; message 4 then gets the default.
  ASSERT_EQ(run("answer no\nopen /nonexistent/picture.png\nnew 8 8\ncommand 8"), ExitOk);
  // The unreadable file shows message 6 and the line still succeeds, because an error box cannot
  // stop a command even when it takes an answer.
  EXPECT_EQ(output(), "message 6\nmessage 4\n");
  // Message 4 got the default, which proceeds, so the close went through.
  EXPECT_EQ(documents(), 0);
}

// Each script runs in its own driver; the count of documents shows which question took which
// queued answer.
TEST_F(HeadlessTest, DialogsTakeOkOrCancelAndLeaveYesNo) {
  struct Case {
    const char* script;
    int documents;
  };
  const Case cases[] = {
      {"answer cancel\nnew 8 8", 0},
      {"answer cancel\ncommand 1", 0},
      {"answer ok\nnew 8 8", 1},
      // "no" is left for the clone question.
      {"answer no\nnew 8 8\ncommand 97", 1},
      {"answer ok\nanswer no\nnew 8 8\ncommand 97", 1},
      {"answer yes\nnew 8 8\ncommand 97", 2},
      // The cancelled dialog took the cancel: the close question gets the default.
      {"new 8 8\nanswer cancel\nnew 8 8\ncommand 8", 0},
  };
  // The run must succeed; a failing run prints its script and the error text.
  for (const Case& c : cases) {
    std::ostringstream o, e;
    HeadlessDriver d(o, e);
    std::istringstream in(c.script);
    ASSERT_EQ(d.run(in), ExitOk) << c.script << e.str();
    EXPECT_EQ(d.workspace().DocumentCount(), c.documents) << c.script;
  }
}

// A cancelled New dialog leaves the stored New_Image values at 400, 400 and 0, and the untitled
// counter at 1.
TEST_F(HeadlessTest, CancelledNewKeepsTheDialogValuesAndCounter) {
  ASSERT_EQ(run("answer cancel\nnew 30 20 1\nparams New_Image/"), ExitOk);
  EXPECT_EQ(output(),
            "New_Image/Width 400 (2..9999)\nNew_Image/Height 400 (2..9999)\n"
            "New_Image/Color_index 0 (0..3)\n");
  EXPECT_EQ(ws().untitledCounter(), 1);
  // Confirmed, the same line stores 30, 20 and 1, and the document becomes Untitled1.bmp.
  ASSERT_EQ(run("new 30 20 1\nparams New_Image/\nstate"), ExitOk);
  const std::string report = output();
  // The report holds both the params lines and the state lines, so each part is searched for
  // rather than compared whole.
  EXPECT_NE(report.find("New_Image/Width 30 (2..9999)\nNew_Image/Height 20 (2..9999)\n"
                        "New_Image/Color_index 1 (0..3)\n"),
            std::string::npos);
  EXPECT_NE(report.find("file: Untitled1.bmp\nuntitled: 1\nwidth: 30\nheight: 20\n"),
            std::string::npos);
}

// Command 1 opens the New dialog, which takes the values preset with set; colour index 1 gives
// black, read here at the far corner (29, 19).
TEST_F(HeadlessTest, NewCommandConfirmsThePresetValues) {
  ASSERT_EQ(run("set New_Image/Width 30\nset New_Image/Height 20\nset New_Image/Color_index 1\n"
                "command 1\npixel 29 19"),
            ExitOk);
  EXPECT_EQ(output(), "0 0 0\n");
  EXPECT_EQ(ws().document(0).Width, 30);
  EXPECT_EQ(ws().document(0).Height, 20);
}

// Without an INDEX argument, `new` takes New_Image/Color_index.
TEST_F(HeadlessTest, NewWithoutIndexTakesThePreset) {
  ASSERT_EQ(run("set New_Image/Color_index 1\nnew 4 4\npixel 0 0"), ExitOk);
  EXPECT_EQ(output(), "0 0 0\n");
}

// Command 7 sets saveDialogPreview only when its dialog is confirmed, not when it is cancelled.
TEST_F(HeadlessTest, PreferencesConfirmedMarkThePreview) {
  ws().saveDialogPreview = false;
  ASSERT_EQ(run("answer cancel\ncommand 7"), ExitOk);
  EXPECT_FALSE(ws().saveDialogPreview);
  ASSERT_EQ(run("command 7"), ExitOk);
  EXPECT_TRUE(ws().saveDialogPreview);
}

// Command 28 asks message 5; cancelled it keeps size 50, and with the default answer it puts the
// brush back to BrushSettings' default size.
TEST_F(HeadlessTest, ResetAsksMessageFive) {
  ASSERT_EQ(run("set Brushes/Size 50\nanswer cancel\ncommand 28"), ExitOk);
  EXPECT_EQ(ws().brush.Size, 50);
  ASSERT_EQ(run("command 28"), ExitOk);
  // Both runs asked message 5, the cancelled one and the confirmed one.
  EXPECT_EQ(output(), "message 5\nmessage 5\n");
  EXPECT_EQ(ws().brush.Size, BrushSettings{}.Size);
}

// --- parameters ------------------------------------------------------------------------

TEST_F(HeadlessTest, SetChangesWhatTheControlsChange) {
  // Each case runs its script in a fresh driver, then checks a condition over that driver's
  // workspace.
  struct Case {
    const char* script;
    std::function<bool(const Workspace&)> holds;
  };
  // Percent settings become fractions (FallFact 40 gives 0.4, Sizevary 25 gives 0.25); both bump
  // offsets 0 give bumpMode 2 while a nonzero X offset gives 0; FPick 255 gives red 255 and blue
  // 0.
  const Case cases[] = {
      {"set foreground 10 20 30",
       [](const Workspace& w) { return w.foreground.value == ColorRecord::colorRef(10, 20, 30); }},
      {"set background 1 2 3",
       [](const Workspace& w) { return w.background.value == ColorRecord::colorRef(1, 2, 3); }},
      {"set Colors/FPick 255",
       [](const Workspace& w) { return w.foreground.red() == 255 && w.foreground.blue() == 0; }},
      {"set Brushes/Size 25", [](const Workspace& w) { return w.brush.Size == 25; }},
      {"set Brushes/FallFact 40",
       [](const Workspace& w) { return std::abs(w.brush.FallFactor - 0.4) < 1e-12; }},
      {"set Brushes/Blur true",
       [](const Workspace& w) { return w.brush.Blur == 1 && w.brush.FilterOn == 1; }},
      {"set Bumping/X_offset 0\nset Bumping/Y_offset 0",
       [](const Workspace& w) { return w.bumpMode == 2; }},
      {"set Bumping/X_offset 3", [](const Workspace& w) { return w.bumpMode == 0; }},
      {"set Brushes/Sizevary 25",
       [](const Workspace& w) { return std::abs(w.brush.Sizevary - 0.25f) < 1e-6f; }},
      {"set View/Scroll 1", [](const Workspace& w) { return w.marks().scrollBars; }},
      {"set View/VPTabs false", [](const Workspace& w) { return !w.marks().pageTabs; }},
      {"set Font/Name \"DejaVu Sans\"",
       [](const Workspace& w) { return w.textFont.name == QStringLiteral("DejaVu Sans"); }},
      {"set File_Formats/GIF_Version GIF87a",
       [](const Workspace& w) { return w.formatPreferences.GIF_Version == QStringLiteral("GIF87a"); }},
      {"set File_Formats/JPEG_Quality 100",
       [](const Workspace& w) { return w.formatPreferences.JPEG_Quality == 100; }},
      {"set UndoBuffer/MaxStrokes 999",
       [](const Workspace& w) { return w.undo.MaxStrokes == 999; }},
      {"set Directory/Tiles \"/tmp/my tiles\"",
       [](const Workspace& w) { return w.directories.Tiles == QStringLiteral("/tmp/my tiles"); }},
  };
  for (const Case& c : cases) {
    std::ostringstream o, e;
    HeadlessDriver d(o, e);
    std::istringstream in(c.script);
    ASSERT_EQ(d.run(in), ExitOk) << c.script << e.str();
    EXPECT_TRUE(c.holds(d.workspace())) << c.script;
  }
}

// A params argument is a prefix of the name: "fore" finds foreground, and "Misc" finds
// Misc_Params/RUF_Value; text values print quoted and choices print joined by "|".
TEST_F(HeadlessTest, ParamsShowValueAndRange) {
  ASSERT_EQ(run("params fore\nparams View/Scroll\nparams Font/Name\nparams File_Formats/GIF_V\n"
                "params Font/Size\nparams Misc"),
            ExitOk);
  EXPECT_EQ(output(),
            "foreground 255 255 255 (0..255 each)\n"
            "View/Scroll false (true|false)\n"
            "Font/Name \"Tahoma\" (text)\n"
            "File_Formats/GIF_Version \"GIF89a\" (GIF89a|GIF87a)\n"
            "Font/Size 8 (1..999)\n"
            "Misc_Params/RUF_Value 4 (1..10)\n");
}

// Every listed value, given back to set, is accepted and changes nothing.
// The brush dialog's OK derives fields the start-up defaults leave apart
// (the style 1 falloff), so the run starts from a confirmed dialog.
TEST_F(HeadlessTest, EveryParameterTakesItsListedValue) {
  // Each listed line reads "NAME VALUE (RANGE)"; everything before the last " (" is given back as
  // a set line.
  ASSERT_EQ(run("command 21\nparams"), ExitOk);
  const std::string listed = output();
  std::istringstream lines(listed);
  int count = 0;
  std::vector<std::string> modes;
  for (std::string line; std::getline(lines, line); ++count) {
    // Taking the last " (" keeps the value whole: "Font/Name \"Tahoma\" (text)" gives the words
    // Font/Name "Tahoma".
    const size_t range = line.rfind(" (");
    ASSERT_NE(range, std::string::npos) << line;
    const std::string words = line.substr(0, range);
    for (const char* mode : {"TwistUserMode ", "histoUserMode ", "Flt3UserMode ", "Conv7UserMode "})
      if (words.starts_with(mode)) modes.push_back(words);
    // runLine runs one line under the line number 1 and reports success as a bool; err is printed
    // on failure.
    EXPECT_TRUE(driver.runLine("set " + words, 1)) << line << err.str();
  }
  // Choosing in one of the user lists (twist, histogram, 3 x 3 and 7 x 7
  // filters) chooses its mode too, and the mode is listed before the lists:
  // it is given back once more after them.
  ASSERT_EQ(modes.size(), 4u);
  // Gives the four modes back again, since setting the lists after them changed them.
  for (const std::string& mode : modes) EXPECT_TRUE(driver.runLine("set " + mode, 1)) << err.str();
  // The colours, every action's declared values, the stored settings, the
  // contour, edge-detector, grey-scale and Image menu dialogs' values, the brush and
  // effects controls, the tile and texture choices, the 256 palette entries,
  // the palette file and the fall, and the five controls of the text dialog.
  int declared = 0;
  // Counts the declared parameters that hold a value in every loaded action module and in every
  // Image menu dialog; actions without a module add nothing.
  for (int i = 0; i < ActionCount; ++i)
    if (ActionModule* module = ws().actionModule(i))
      declared += static_cast<int>(
          std::ranges::count_if(module->parameters().decls(), [](const ParamDecl& p) { return p.hasValue(); }));
  for (const DialogValues& d : ws().imageMenuDialogValues())
    declared += static_cast<int>(
        std::ranges::count_if(d.block.decls(), [](const ParamDecl& p) { return p.hasValue(); }));
  EXPECT_EQ(count, 2 + declared +
                       static_cast<int>(SettingsStore::table(ws()).size() + std::size(ContourParameters) +
                                        std::size(EdgeParameters) + std::size(GrayParameters) +
                                        brushControls().size() + effectsControls().size() +
                                        effectsColors().size()) +
                       2 + 256 + 2 + 5);
  // The second listing must be identical to the first, so giving back every listed value changed
  // nothing.
  ASSERT_EQ(run("params"), ExitOk);
  EXPECT_EQ(output(), listed);
}

TEST_F(HeadlessTest, PaletteEntriesFileAndFall) {
  // The default palette, to compare an entry the set lines leave alone.
  GradientPalette defaults;
  defaults.setDefaults();
  ASSERT_EQ(run("set palette[5] 1 2 3\nset palette[255] 0 0 0\nparams palette[5]\n"
                "set gradient.fall quadratic"),
            ExitOk)
      << err.str();
  EXPECT_EQ(output(), "palette[5] 1 2 3 (0..255 each)\n");
  EXPECT_EQ(ws().palette.entries[5].value, ColorRecord::colorRef(1, 2, 3));
  EXPECT_EQ(ws().palette.entries[5].red(), 1);
  EXPECT_EQ(ws().palette.entries[4].value, defaults.entries[4].value);  // not spread
  // Entry 255 set to black reads back as the value 0.
  EXPECT_EQ(ws().palette.entries[255].value, 0u);
  EXPECT_EQ(ws().paletteFall, GradientPalette::Fall::Quadratic);

  struct Case {
    std::string line;
    std::string error;
  };
  // The user folder holds the starter palettes; one past them is refused.
  const qsizetype paletteFiles = ws().userFiles().of(*userFileKindByExtension(QStringLiteral(".QPL"))).size();
  const Case cases[] = {
      {"set palette[256] 1 2 3", "unknown parameter"},
      {"set palette[0] 1 2", "takes three values"},
      {"set palette[0] 1 2 256", "is not in 0..255"},
      {"set gradient.fall steep", "linear or quadratic"},
      {"set palette.file " + std::to_string(paletteFiles), "is not in -1.." + std::to_string(paletteFiles - 1)},
      {"set tiles.index 0", "is not in -1..-1"},
  };
  for (const Case& c : cases) {
    // Clears the error stream so each case checks only its own message; each line must fail.
    err.str({});
    EXPECT_FALSE(driver.runLine(c.line, 1)) << c.line;
    EXPECT_NE(err.str().find(c.error), std::string::npos) << c.line << ": " << err.str();
  }
}

// A palette file chosen and confirmed survives the palette window; once
// forgotten, the window's opening resets the palette.
TEST_F(HeadlessTest, PaletteFileDecidesWhetherThePaletteWindowResets) {
  // Builds a palette file in a temporary user folder: the defaults with entry 100 set to 7 8 9.
  QTemporaryDir user;
  GradientPalette saved;
  saved.setDefaults();
  saved.entries[100].set(ColorRecord::colorRef(7, 8, 9));
  QFile file(QDir(user.path()).filePath("p.QPL"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const std::vector<uint8_t> body = saved.fileBody();
  // The file holds 30 space bytes followed by the palette's fileBody().
  file.write(QByteArray(30, ' ') + QByteArray(reinterpret_cast<const char*>(body.data()), body.size()));
  file.close();
  // Point the user folder at the temporary one, choose its first palette file, edit entry 3, then
  // open the palette window with command 201.
  ASSERT_EQ(run("set Directory/ImageUser \"" + user.path().toStdString() +
                "\"\nset palette.file 0\nset palette[3] 1 1 1\ncommand 201"),
            ExitOk)
      << err.str();
  // With a file chosen, the palette keeps the file's entry 100 and the edit to entry 3 through the
  // window's opening.
  EXPECT_EQ(ws().PaletteFileIndex, 0);
  EXPECT_EQ(ws().palette.entries[100].value, ColorRecord::colorRef(7, 8, 9));
  EXPECT_EQ(ws().palette.entries[3].value, ColorRecord::colorRef(1, 1, 1));
  // With palette.file -1 the window's opening puts every entry back to the defaults.
  ASSERT_EQ(run("set palette.file -1\ncommand 201"), ExitOk) << err.str();
  GradientPalette defaults;
  defaults.setDefaults();
  EXPECT_EQ(ws().palette.entries[100].value, defaults.entries[100].value);
  EXPECT_EQ(ws().palette.entries[3].value, defaults.entries[3].value);
}

// A tile folder holding one 6 x 3 JPEG; command 29 loads it, after which tiles.index 0 is in
// range.
TEST_F(HeadlessTest, TileWindowTakesTheChosenThumbnail) {
  QTemporaryDir tiles;
  QImage picture(6, 3, QImage::Format_RGB888);
  picture.fill(Qt::gray);
  ASSERT_TRUE(picture.save(QDir(tiles.path()).filePath("a.jpg"), "JPG"));
  ASSERT_EQ(run("set Directory/Tiles \"" + tiles.path().toStdString() +
                "\"\ncommand 29\nset tiles.index 0\ncommand 29\nparams tiles"),
            ExitOk)
      << err.str();
  // The range of tiles.index prints as a rule, not as numbers.
  EXPECT_EQ(output(), "tiles.index 0 (-1..thumbnails - 1)\n");
  // The chosen thumbnail becomes the background tile, and the mask tile is enabled.
  EXPECT_EQ(ws().BackgroundTile.width(), 6);
  EXPECT_TRUE(ws().maskTileEnabled());
  // An empty folder: message 0 at the next Reload.
  QTemporaryDir empty;
  // Command 202 reloads textures from an empty folder.
  ASSERT_EQ(run("set Directory/Textures \"" + empty.path().toStdString() + "\"\ncommand 202"),
            ExitOk);
  EXPECT_EQ(output(), "message 0\n");
  // The reload shows message 0 and leaves no texture.
  EXPECT_TRUE(ws().TextureImage.empty());
}

// A run reads the stored settings and never writes them.
TEST(HeadlessSettings, ReadButNeverWritten) {
  {
    // Stores 42 before the driver starts, so the driver's first params reads it from the settings
    // file.
    QSettings stored(SettingsStore::filePath(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("Brushes/Size"), 42);
    stored.sync();
  }
  {
    std::ostringstream out, err;
    HeadlessDriver driver(out, err);
    // The script changes settings and resets the brushes, all of which the file must not see.
    std::istringstream in(
        "params Brushes/Size\nset Brushes/Size 50\nset View/Scroll true\nnew 8 8\ncommand 28");
    ASSERT_EQ(driver.run(in), ExitOk) << err.str();
    // The prefix Brushes/Size also matches Brushes/Sizevary, so params prints both; the reset's
    // message 5 follows.
    EXPECT_EQ(out.str(), "Brushes/Size 42 (1..100)\nBrushes/Sizevary 0 (0..100)\nmessage 5\n");
  }
  QSettings stored(SettingsStore::filePath(), QSettings::IniFormat);
  // The stored value is still 42 despite the set to 50 and the reset, and View/Scroll was never
  // written.
  EXPECT_EQ(stored.value(QStringLiteral("Brushes/Size")).toInt(), 42);
  EXPECT_FALSE(stored.contains(QStringLiteral("View/Scroll")));
}

TEST(HeadlessSettings, NoFileIsCreated) {
  // Removes the settings file, so its existence afterwards could only come from the run.
  QFile::remove(SettingsStore::filePath());
  {
    std::ostringstream out, err;
    HeadlessDriver driver(out, err);
    std::istringstream in("set Brushes/Size 50\nnew 8 8\ncommand 8");
    ASSERT_EQ(driver.run(in), ExitOk) << err.str();
  }
  EXPECT_FALSE(QFile::exists(SettingsStore::filePath()));
}

// --- actions, popups, documents, mouse ------------------------------------------------

TEST_F(HeadlessTest, ActionAndPopupAsClicked) {
  // Action and popup choices made before any document are taken by the new document: action index
  // 1, and panel 5 showing "Line".
  ASSERT_EQ(run("action 1\npopup PMenu12 2\nnew 8 8"), ExitOk);
  EXPECT_EQ(stateOf("action"), "1");
  EXPECT_EQ(ws().popupChecked(PopupMenu::PMenu12), 2);
  EXPECT_EQ(ws().status(5).toStdString(), "Line");
  EXPECT_EQ(ws().document(0).ActionIndex, 1);
  // Masquerade gives the view no popup: panel 5 shows "...".
  ASSERT_EQ(run("action 3"), ExitOk);
  EXPECT_EQ(ws().status(5).toStdString(), "...");
  // PMenu15's items are commands: Close asks message 4.
  ASSERT_EQ(run("popup PMenu15 0"), ExitOk);
  EXPECT_EQ(output(), "message 4\n");
  EXPECT_EQ(documents(), 0);
}

TEST_F(HeadlessTest, DocMakesASlotCurrent) {
  // Three documents in slots 0, 1 and 2; doc 0 makes the first current, so width and name are the
  // first's.
  ASSERT_EQ(run("new 8 6\nnew 9 7\nnew 10 8\ndoc 0"), ExitOk);
  EXPECT_EQ(stateOf("current"), "0");
  EXPECT_EQ(stateOf("width"), "8");
  EXPECT_EQ(stateOf("slots"), "0 1 2");
  EXPECT_EQ(stateOf("file"), "Untitled1.bmp");
  // Closing slot 1 leaves slots 0 and 2 without renumbering, so doc 1 then fails.
  ASSERT_EQ(run("doc 1\ncommand 8"), ExitOk);
  EXPECT_EQ(stateOf("slots"), "0 2");
  EXPECT_EQ(run("doc 1"), ExitFailedLine);
}

TEST_F(HeadlessTest, MoveReportsThePointerAndColour) {
  // Colour index 2 fills the picture with the foreground, so the pointer at (3, 4) passes the
  // colour 10 20 30.
  ASSERT_EQ(run("set foreground 10 20 30\nnew 8 6 2\nmove 3 4\nstatus"), ExitOk);
  EXPECT_NE(output().find("panel 1:  X = 3 Y = 4\n"), std::string::npos);
  EXPECT_EQ(ws().passColor.value, ColorRecord::colorRef(10, 20, 30));
  // Outside the picture the position still shows.
  ASSERT_EQ(run("move -5 40"), ExitOk);
  EXPECT_EQ(ws().status(1).toStdString(), " X = -5 Y = 40");
}

TEST_F(HeadlessTest, MouseVerbsDriveTheCurrentView) {
  // The mouse verbs act on the current view, the second document; moving outside the picture with
  // a key held adds no error.
  ASSERT_EQ(run("new 8 6\nnew 9 7\npress 3 4\nmove -2 20 shift\nstatus\nrelease 5 6 ctrl"),
            ExitOk);
  EXPECT_NE(output().find("panel 1:  X = -2 Y = 20\n"), std::string::npos);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(stateOf("current"), "1");
  EXPECT_EQ(stateOf("dragmode"), "0");
  // The right button and every key; a release lets go of the button pressed,
  // after which another press may follow.
  ASSERT_EQ(run("press 1 1 shift ctrl alt right\nmove 2 2 ctrl\nrelease 2 2 shift alt\n"
                "press 0 0 alt\nrelease 7 5"),
            ExitOk);
  // A button held on a document closed since counts as released.
  ASSERT_EQ(run("press 1 1\ncommand 8\nmove 4 4\npress 2 2\nrelease 2 2"), ExitOk);
  EXPECT_EQ(stateOf("current"), "0");
  EXPECT_EQ(err.str(), "");
}

// DragMode is set on the documents directly; state reports the one of the current document.
TEST_F(HeadlessTest, StateShowsTheDragMode) {
  EXPECT_EQ(stateOf("dragmode"), "0");
  ASSERT_EQ(run("new 8 6\nnew 9 7"), ExitOk);
  ws().document(0).DragMode = 9;
  ws().document(1).DragMode = 22;
  EXPECT_EQ(stateOf("dragmode"), "22");
  ASSERT_EQ(run("doc 0"), ExitOk);
  EXPECT_EQ(stateOf("dragmode"), "9");
  // Both drag modes go back to 0 before the test ends.
  ws().document(0).DragMode = 0;
  ws().document(1).DragMode = 0;
}

// The View commands without a Tag are reached by their captions; state
// shows what they change.
TEST_F(HeadlessTest, CommandsWithoutATagByTheirCaptions) {
  // Commands without a Tag are found by caption regardless of case; each Zoom In doubles 100 to
  // 200 to 400, and Zoom Out halves it.
  ASSERT_EQ(run("new 80 60"), ExitOk);
  EXPECT_EQ(stateOf("zoom"), "100");
  ASSERT_EQ(run("command \"Zoom In\"\ncommand \"zoom in\""), ExitOk) << error();
  EXPECT_EQ(stateOf("zoom"), "400");
  ASSERT_EQ(run("command \"Zoom Out\""), ExitOk);
  EXPECT_EQ(stateOf("zoom"), "200");
  // The origin is set directly so the reset below has one to clear.
  ws().setViewOrigin(12, 7);
  EXPECT_EQ(stateOf("origin"), "12 7");
  // Reset to 1:1 gives zoom 100 and origin 0 0 but leaves the picture not centred until Center
  // image.
  ASSERT_EQ(run("command \"Reset to 1:1\""), ExitOk);
  EXPECT_EQ(stateOf("zoom"), "100");
  EXPECT_EQ(stateOf("origin"), "0 0");
  EXPECT_EQ(stateOf("centred"), "0");
  ASSERT_EQ(run("command \"Center image\""), ExitOk);
  EXPECT_EQ(stateOf("centred"), "1");
  // An unknown caption fails its line with the "neither a Tag nor the caption" reason.
  EXPECT_EQ(run("command \"Zoom sideways\""), ExitFailedLine);
  EXPECT_NE(error().find("neither a Tag nor the caption"), std::string::npos);
}

// Exit asks message 1: No goes on with the script; Yes closes every
// document and ends it there, successfully.
TEST_F(HeadlessTest, ExitAsksItsQuestionAndEndsTheScript) {
  // Exit asks message 1; the queued no lets the script go on, so the following new makes a second
  // document.
  ASSERT_EQ(run("new 8 6\nanswer no\ncommand Exit\nnew 9 7"), ExitOk) << error();
  EXPECT_NE(output().find("message 1"), std::string::npos);
  EXPECT_EQ(ws().DocumentCount(), 2);
  // Without a queued answer Exit proceeds: every document closes, the run stops with ExitOk, and
  // the remaining lines never run.
  ASSERT_EQ(run("command exit\nnew 9 7\nthis line is never read"), ExitOk) << error();
  EXPECT_EQ(ws().DocumentCount(), 0);
}

// The seed takes the full unsigned 64-bit range, up to UINT64_MAX.
TEST_F(HeadlessTest, SeedSetsTheGeneratorState) {
  ASSERT_EQ(run("seed 12345"), ExitOk);
  EXPECT_EQ(ws().random.state(), 12345u);
  ASSERT_EQ(run("seed 18446744073709551615"), ExitOk);
  EXPECT_EQ(ws().random.state(), UINT64_MAX);
}

// A jitter-hand stroke draws from the generator: the same seed paints the
// same picture, another seed another one.
TEST_F(HeadlessTest, StrokesRepeatWithTheSameSeed) {
  // On a black picture, item 1 of PMenu12 is chosen, then a four-point stroke is dragged.
  const std::string script =
      "new 64 48 1\npopup PMenu12 1\npress 10 10\nmove 30 20\nmove 50 30\nmove 20 40\n"
      "release 20 40\n";
  // Each call builds a new driver on the fixture's streams, seeds it, runs the script and copies
  // the picture's bytes.
  auto paint = [&](int seed) {
    HeadlessDriver driver(out, err);
    std::istringstream in("seed " + std::to_string(seed) + "\n" + script);
    EXPECT_EQ(driver.run(in), ExitOk);
    const Plane24& p = driver.workspace().CurrentDocument()->ImageBitmap;
    return std::vector<uint8_t>(p.bits(), p.bits() + p.byteSize());
  };
  // The same seed must give the same bytes and a different seed different ones.
  const std::vector<uint8_t> first = paint(5);
  EXPECT_EQ(paint(5), first);
  EXPECT_NE(paint(6), first);
  // The default brush paints the white foreground onto black.
  EXPECT_NE(std::count(first.begin(), first.end(), 255), 0);
  EXPECT_EQ(err.str(), "");
}

TEST_F(HeadlessTest, FreeHandStrokePaintsAndCommits) {
  // A horizontal stroke along y = 15 whites the point (20, 15) on its path and leaves (20, 2)
  // black.
  ASSERT_EQ(run("new 40 30 1\npress 5 15\nmove 35 15\nrelease 35 15\npixel 20 15\npixel 20 2"),
            ExitOk);
  const std::string o = output();
  EXPECT_EQ(o, "255 255 255\n0 0 0\n");
  const ImageDocument& d = *ws().CurrentDocument();
  // After the release the backup plane equals the image byte for byte, so the stroke was
  // committed.
  EXPECT_EQ(std::memcmp(d.ImageBitmap.bits(), d.BackupBitmap.bits(), d.ImageBitmap.byteSize()), 0);
}

// --- pixels ------------------------------------------------------------------------------

TEST_F(HeadlessTest, NewPictureColourByIndex) {
  // Colour index 0 is white, 1 black, 2 the foreground and 3 the background; both corners must
  // show it.
  const char* expected[] = {"255 255 255\n", "0 0 0\n", "10 20 30\n", "40 50 60\n"};
  for (int index = 0; index < 4; ++index) {
    ASSERT_EQ(run("set foreground 10 20 30\nset background 40 50 60\nnew 4 3 " +
                  std::to_string(index) + "\npixel 3 2\npixel 0 0"),
              ExitOk);
    EXPECT_EQ(output(), std::string(expected[index]) + expected[index]) << index;
  }
}

// Opening prints nothing and names the document after the path.
TEST_F(HeadlessTest, PixelReadsPictureCoordinatesOfEveryPlane) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage picture = fixturePicture();
  const QString path = dir.filePath(QStringLiteral("fixture.png"));
  ASSERT_TRUE(picture.save(path, "PNG"));
  ASSERT_EQ(run("open \"" + path.toStdString() + "\""), ExitOk) << err.str();
  EXPECT_EQ(output(), "");
  EXPECT_EQ(stateOf("file"), path.toStdString());
  // Every pixel of Image and Backup equals the file, and both mask planes read 0.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y);
      const std::string rgb = std::to_string(qRed(c)) + ' ' + std::to_string(qGreen(c)) + ' ' +
                              std::to_string(qBlue(c)) + '\n';
      const std::string at = std::to_string(x) + ' ' + std::to_string(y);
      ASSERT_EQ(run("pixel " + at + "\npixel " + at + " Backup\npixel " + at + " Mask\npixel " +
                    at + " WorkMask"),
                ExitOk);
      EXPECT_EQ(output(), rgb + rgb + "0\n0\n") << at;
    }
  // Inverting the mask shows in the Mask plane only.
  ASSERT_EQ(run("command 18\npixel 4 3 Mask\npixel 4 3 WorkMask"), ExitOk);
  EXPECT_EQ(output(), "255\n0\n");
}

// Opens the fixture, inverts its mask, and exports three planes to PNG files.
TEST_F(HeadlessTest, ExportWritesTopRowFirst) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage picture = fixturePicture();
  const QString source = dir.filePath(QStringLiteral("fixture.png"));
  ASSERT_TRUE(picture.save(source, "PNG"));
  const QString image = dir.filePath(QStringLiteral("image.png"));
  const QString mask = dir.filePath(QStringLiteral("mask.png"));
  const QString work = dir.filePath(QStringLiteral("work.png"));
  ASSERT_EQ(run("open \"" + source.toStdString() + "\"\ncommand 18\nexport Image \"" +
                image.toStdString() + "\"\nexport Mask \"" + mask.toStdString() +
                "\"\nexport WorkMask \"" + work.toStdString() + "\""),
            ExitOk)
      << err.str();

  // Exported pixels must match at every position, so the rows are not written bottom-up.
  const QImage written(image);
  ASSERT_EQ(written.size(), picture.size());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      EXPECT_EQ(written.pixel(x, y), picture.pixel(x, y)) << x << ',' << y;

  // Mask planes export as grey images: the inverted mask all 255 and the work mask all 0.
  for (const auto& [path, value] : {std::pair{mask, 255}, std::pair{work, 0}}) {
    const QImage grey(path);
    ASSERT_EQ(grey.size(), picture.size());
    EXPECT_TRUE(grey.isGrayscale());
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < grey.width(); ++x) EXPECT_EQ(qGray(grey.pixel(x, y)), value);
  }
}

// An unreadable file shows message 6, and the document already open stays current.
TEST_F(HeadlessTest, OpenOfAnUnreadableFileShowsMessageSix) {
  ASSERT_EQ(run("new 8 8\nopen /nonexistent/picture.png"), ExitOk);
  EXPECT_EQ(output(), "message 6\n");
  EXPECT_EQ(documents(), 1);
  EXPECT_EQ(stateOf("current"), "0");
}

// Without its module a feature fails its line with the loader's reason.
TEST_F(HeadlessTest, AMissingModuleFailsTheLineOfItsFeature) {
  // A small file beginning with a RIFF header stands for a video clip, and the module folder
  // points at an empty folder.
  QTemporaryDir dir, empty;
  const QString clip = dir.filePath(QStringLiteral("clip.avi"));
  QFile f(clip);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("RIFF....AVI ");
  f.close();
  setModuleFolder(empty.path());
  const struct {
    std::string script, error, module;
  } cases[] = {
      {"open " + clip.toStdString(),
       "line 1: command 2 (Open...): Image error: " + clip.toStdString() + " cannot be read: ", "libq24_video.so"},
      {"command 10", "line 1: command 10 (Select source...): Scanning is not available: ", "libq24_sane.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    err.str("");
    EXPECT_EQ(run(c.script), ExitFailedLine);
    // rfind(prefix, 0) == 0 checks that the error begins with the prefix; the loader's reason must
    // also name the module file.
    EXPECT_EQ(err.str().rfind(c.error, 0), 0u) << err.str();
    EXPECT_NE(err.str().find(c.module), std::string::npos) << err.str();
  }
  // With the folder reset the same open succeeds as a line and ends in message 6.
  setModuleFolder(QString());
  err.str("");
  EXPECT_EQ(run("open " + clip.toStdString()), ExitOk);
  EXPECT_EQ(output(), "message 6\n");
}

// --- picture files around the codecs ---------------------------------------------------------

TEST_F(HeadlessTest, ReopenClicksAnEntryOfTheRecentList) {
  // Two copies of the fixture; the recent list starts empty and reopen then fails.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string a = dir.filePath(QStringLiteral("a.png")).toStdString();
  const std::string b = dir.filePath(QStringLiteral("b.png")).toStdString();
  ASSERT_TRUE(fixturePicture().save(QString::fromStdString(a)));
  ASSERT_TRUE(fixturePicture().save(QString::fromStdString(b)));
  ASSERT_EQ(run("recent"), ExitOk);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(run("reopen 0"), ExitFailedLine);
  EXPECT_EQ(err.str(), "line 1: reopen: the Reopen submenu is empty\n");
  ASSERT_EQ(run("open \"" + a + "\"\nopen \"" + b + "\"\nrecent"), ExitOk) << err.str();
  // Recent files are listed newest first.
  EXPECT_EQ(output(), "recent 0: " + b + "\nrecent 1: " + a + "\n");
  // Reopening entry 1 opens a third document and moves its file to the front of the list.
  ASSERT_EQ(run("reopen 1\nrecent"), ExitOk);
  EXPECT_EQ(output(), "recent 0: " + a + "\nrecent 1: " + b + "\n");
  EXPECT_EQ(documents(), 3);
  EXPECT_EQ(stateOf("file"), a);
  // Only entries 0 and 1 exist.
  EXPECT_EQ(run("reopen 2"), ExitFailedLine);
}

TEST_F(HeadlessTest, ClipboardCopyEmptyAndPasteAsNew) {
  // With an empty clipboard "Paste as new image" asks, then does nothing.
  ASSERT_EQ(run("clipboard\ncommand 121"), ExitOk);
  EXPECT_EQ(output(), "clipboard:\nmessage 12\n");
  EXPECT_EQ(documents(), 0);
  // A black picture copied; the new-image preset is white afterwards.
  ASSERT_EQ(run("new 6 3 1\ncommand 12\nclipboard\nnew 2 2 0\nanswer no\ncommand 121"), ExitOk);
  EXPECT_EQ(output(), "clipboard: 6 x 3\nmessage 12\n");
  EXPECT_EQ(documents(), 2);
  // Answered with the default, the paste makes a 6 x 3 black third document, named Untitled3.bmp.
  ASSERT_EQ(run("command 121\npixel 5 2"), ExitOk);
  EXPECT_EQ(output(), "message 12\n0 0 0\n");
  EXPECT_EQ(documents(), 3);
  EXPECT_EQ(stateOf("width"), "6");
  EXPECT_EQ(stateOf("file"), "Untitled3.bmp");
  // Command 13 leaves the clipboard empty.
  ASSERT_EQ(run("command 13\nclipboard"), ExitOk);
  EXPECT_EQ(output(), "clipboard:\n");
}

TEST_F(HeadlessTest, MasksExportAndImportThroughTheOtherPicture) {
  // A black picture, then a white one whose inverted mask is exported.
  ASSERT_EQ(run("new 4 4 1\nnew 4 4 0\ncommand 18\ncommand 103"), ExitOk);
  EXPECT_EQ(documents(), 3);
  EXPECT_EQ(stateOf("file"), "Untitled2_mask.bmp");
  EXPECT_EQ(stateOf("untitled"), "1");
  ASSERT_EQ(run("pixel 3 3"), ExitOk);
  EXPECT_EQ(output(), "255 255 255\n");
  // Into the black picture, from the first other page: the white one. A
  // cancelled dialog imports nothing.
  ASSERT_EQ(run("doc 0\nanswer cancel\ncommand 1053\npixel 1 1 Mask"), ExitOk);
  EXPECT_EQ(output(), "0\n");
  EXPECT_EQ(stateOf("undo"), "0");
  // The import sets the mask to 255, leaves the picture black and takes one undo snapshot.
  ASSERT_EQ(run("command 1053\npixel 1 1 Mask\npixel 1 1"), ExitOk);
  EXPECT_EQ(output(), "255\n0 0 0\n");
  EXPECT_EQ(stateOf("undo"), "1");
}

// --- script files ----------------------------------------------------------------------------

TEST(HeadlessScriptFile, UnreadableScriptsExitWithOne) {
  // Both a missing file and a folder are unreadable scripts: ExitUnreadable, one error line and no
  // output.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& path : {dir.filePath(QStringLiteral("missing.q24")), dir.path()}) {
    std::ostringstream out, err;
    EXPECT_EQ(runScriptFile(path.toStdString(), out, err), ExitUnreadable);
    EXPECT_EQ(err.str(), "quirinova24: cannot read the script \"" + path.toStdString() + "\"\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST(HeadlessScriptFile, RunsTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("script.q24"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("new 8 8\r\n# CRLF lines\r\npixel 7 7\r\nfrobnicate\r\nstate\r\n");
  file.close();
  std::ostringstream out, err;
  EXPECT_EQ(runScriptFile(path.toStdString(), out, err), ExitFailedLine);
  EXPECT_EQ(out.str(), "255 255 255\n");
  EXPECT_EQ(err.str(), "line 4: unknown command \"frobnicate\"\n");
}

}  // namespace
}  // namespace q24::cli

// "16. Vectorial objects" through the workspace: the panel's settings give
// the look of the objects the view's mouse draws and restyle the selected
// ones of the current kind; render, save, load and delete act on the
// panel's objects (identifier 999) only.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "actions/draw.h"
#include "actions/vector_objects.h"
#include "app/fake_port.h"
#include "app/workspace.h"
#include "files/settings_store.h"
#include "vector/vector_file.h"
#include "vector/vector_paint.h"

namespace q24 {
namespace {

using testing::FakePort;
using Button = Workspace::MouseButton;
using Keys = Workspace::KeyState;
constexpr Keys NoKeys{};
constexpr Keys Shift{true, false, false};
constexpr int VectRow = 15;

// Each test gets a fresh workspace and fake port; the port records messages, file and font
// requests and plays back the answers a test queues.
class VectActionTest : public ::testing::Test {
 protected:
  // The settings file is removed before the first show, so the panel starts from its default
  // settings rather than from values stored by an earlier test.
  void SetUp() override {
    QFile::remove(SettingsStore::filePath());
    ws.firstShow();
  }
  // Removed again so settings stored during this test cannot reach the next one.
  void TearDown() override { QFile::remove(SettingsStore::filePath()); }

  VectAction& vect() { return *ws.findAction<VectAction>(); }
  // Queues a handler that accepts the new-image dialog with the given size, then opens that
  // dialog; returns the slot of the document it made. The handler stays on the port, so a later
  // new-image dialog gets the same answer.
  int newImage(int w, int h) {
    port.onDialog = [&, w, h](Dialog d) {
      if (d == Dialog::NewImage) ws.acceptNewImage(w, h, 0);
    };
    ws.SettingsClick(1);
    return ws.CurrentIndex();
  }
  // Finds a panel control by its name; a missing name is reported with that name.
  const ParamDecl& decl(const char* name) {
    const ParamDecl* p = vect().parameters().find(name);
    EXPECT_NE(p, nullptr) << name;
    return *p;
  }
  // Changes go through the workspace as a real control change would, so the action reacts to them
  // (restyling the selection, updating the next object's look).
  void set(const char* name, double value) { ws.setActionParameter(vect(), decl(name), value); }
  // Colours travel as a packed colorRef value held in the parameter's double.
  void setColour(const char* name, int r, int g, int b) { set(name, ColorRecord::colorRef(r, g, b)); }
  void click(const char* control) { ws.clickActionButton(vect(), decl(control)); }
  // Press, one move to the midpoint, one move to the end, then release, all on the current slot;
  // equal start and end points make it a plain click.
  void drag(int x1, int y1, int x2, int y2, Keys keys = NoKeys) {
    const int slot = ws.CurrentIndex();
    ws.PaintViewMouseDown(slot, Button::Left, keys, x1, y1);
    ws.PaintViewMouseMove(slot, keys, (x1 + x2) / 2, (y1 + y2) / 2);
    ws.PaintViewMouseMove(slot, keys, x2, y2);
    ws.PaintViewMouseUp(slot, Button::Left, keys, x2, y2);
  }
  // The panel shown over a new picture, drawing objects of a row.
  int start(int kind, int w = 80, int h = 60) {
    const int slot = newImage(w, h);
    ws.selectAction(VectRow);
    set("VectKind", kind);
    return slot;
  }
  vect::VectorLayer& layer() { return ws.CurrentDocument()->vectors; }
  // Pixels are three bytes stored blue, green, red; the result is turned round to red, green,
  // blue.
  std::array<int, 3> rgb(int x, int y) {
    const uint8_t* p = ws.CurrentDocument()->ImageBitmap.pictureRow(y) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  // An object of another tool on the current layer.
  int foreign(int id, uint8_t style = vect::Visible) {
    vect::Object o;
    o.kind = vect::Kind::Box;
    o.id = id;
    o.style = style;
    o.points = {{60, 40}, {70, 50}};
    return layer().add(o);
  }

  FakePort port;
  Workspace ws{port};
};

// A drag in the view puts an object of the panel's kind, carrying the panel's settings as its
// look.
TEST_F(VectActionTest, TheViewsMouseDrawsObjectsWithThePanelsLook) {
  start(VectRectangle);
  setColour("Box_pen", 255, 0, 0);
  setColour("Box_brush", 0, 0, 255);
  set("Box_bstyle", 0);
  set("Box_pwidth", 3);
  drag(10, 10, 30, 20);
  ASSERT_EQ(layer().count(), 1);
  const vect::Object& o = layer().at(0);
  EXPECT_EQ(o.kind, vect::Kind::Box);
  EXPECT_EQ(o.id, PanelObjectId);
  EXPECT_EQ(o.style, vect::FullStyle);
  EXPECT_EQ(o.points, (std::vector<QPointF>{{10, 10}, {30, 20}}));
  // colorRef puts red in the lowest byte, so the red pen 255,0,0 reads back as 0x0000FF and the
  // blue brush 0,0,255 as 0xFF0000.
  EXPECT_EQ(o.look.penColor, 0x0000FFu);
  EXPECT_EQ(o.look.brushColor, 0xFF0000u);
  // Brush row 0 of the panel is Solid in the layer's numbering too.
  EXPECT_EQ(o.look.brushStyle, vect::BrushStyle::Solid);
  EXPECT_EQ(o.look.penWidth, 3);
  // What a kind does not take has the fixed values.
  EXPECT_EQ(o.look.beginShape, vect::Shape::None);
  EXPECT_EQ(o.look.units, vect::Units::Pixels);
  // The picture is not touched until rendering.
  EXPECT_EQ(rgb(10, 10), (std::array<int, 3>{255, 255, 255}));
}

// With no stored settings, pens take the workspace foreground and brushes the background.
TEST_F(VectActionTest, PenAndBrushDefaultsAreTheStartUpColours) {
  EXPECT_EQ(vect().settings.boxPen.value, ws.foreground.value);
  EXPECT_EQ(vect().settings.textBrush.value, ws.background.value);
  EXPECT_EQ(vect().settings.boxBrushStyle, 1);  // Clear
  EXPECT_EQ(vect().settings.rulerScale, 1.0);
}

// A line and a rectangle are both selected, yet changing a Box setting restyles only the
// rectangle, because the row's kind is the rectangle.
TEST_F(VectActionTest, RestylingTouchesOnlySelectedObjectsOfTheRowsKind) {
  start(VectLine);
  drag(5, 5, 40, 5);
  set("VectKind", VectRectangle);
  drag(10, 20, 30, 40);
  set("VectMode", 1);
  // A click at 20,5 lies on the line drawn from 5,5 to 40,5.
  drag(20, 5, 20, 5);           // selects the line
  // Shift adds the rectangle, clicked inside it at 20,30, to the selection.
  drag(20, 30, 20, 30, Shift);  // and the rectangle
  ASSERT_EQ(layer().selection().size(), 2u);
  const vect::Look lineLook = layer().at(0).look;
  setColour("Box_pen", 0, 255, 0);
  EXPECT_EQ(layer().at(1).look.penColor, 0x00FF00u);
  EXPECT_EQ(layer().at(0).look, lineLook);
  EXPECT_EQ(layer().selection().size(), 2u);
  // The next object to be drawn takes the new colour as well.
  EXPECT_EQ(layer().next().look.penColor, 0x00FF00u);
  // Nothing selected: only the next object changes.
  drag(70, 55, 70, 55);
  ASSERT_TRUE(layer().selection().empty());
  setColour("Box_pen", 0, 0, 255);
  EXPECT_EQ(layer().at(1).look.penColor, 0x00FF00u);
  // With nothing selected, blue 0,0,255 (0xFF0000) reaches only the next object's look.
  EXPECT_EQ(layer().next().look.penColor, 0xFF0000u);
}

TEST_F(VectActionTest, BrushStyleListMapsToTheLayersNumbering) {
  start(VectEllipse);
  // "Solid", "Clear", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Horizontal", "Vertical"
  // against the layer's Solid 0, Clear 1, Horizontal 2, Vertical 3, FDiagonal 4, BDiagonal 5,
  // Cross 6, DiagCross 7.
  const int expected[] = {0, 1, 5, 4, 6, 7, 2, 3};
  for (int row = 0; row < 8; ++row) {
    set("Ellipse_bstyle", row);
    // The conversion shows in the next object's look, since no object is selected.
    EXPECT_EQ(static_cast<int>(layer().next().look.brushStyle), expected[row]) << row;
  }
}

TEST_F(VectActionTest, RenderingDrawsThePanelsObjectsAsOneUndoStep) {
  start(VectRectangle);
  setColour("Box_pen", 255, 0, 0);
  setColour("Box_brush", 0, 0, 255);
  set("Box_bstyle", 0);
  drag(10, 10, 20, 20);
  // The marker belongs to another tool, so rendering must leave it alone.
  const int marker = foreign(CloneMarkerId);
  const int undoBefore = ws.undoRing(ws.CurrentIndex()).count();
  // One "no" is queued: the first render click asks with message 24 and, declined, changes
  // nothing.
  port.answers = {false};
  click("Vect_render");
  EXPECT_EQ(port.messages, std::vector<int>{24});
  EXPECT_EQ(layer().count(), 2);
  EXPECT_EQ(rgb(15, 15), (std::array<int, 3>{255, 255, 255}));
  // The second click has no queued answer left and renders.
  click("Vect_render");
  EXPECT_EQ(rgb(15, 15), (std::array<int, 3>{0, 0, 255}));
  // Column 10 is the rectangle's left edge, drawn with the red pen.
  EXPECT_EQ(rgb(10, 15), (std::array<int, 3>{255, 0, 0}));
  // The other tool's object is neither drawn nor removed.
  EXPECT_EQ(rgb(65, 45), (std::array<int, 3>{255, 255, 255}));
  // Rendering removes the panel's objects from the layer and leaves only the marker.
  ASSERT_EQ(layer().count(), 1);
  EXPECT_EQ(layer().handleAt(0), marker);
  EXPECT_EQ(ws.undoRing(ws.CurrentIndex()).count(), undoBefore + 1);
  // Byte 3*15+2 is the red byte of pixel 15; 0 there shows the blue fill already copied into the
  // backup picture.
  EXPECT_EQ(ws.CurrentDocument()->BackupBitmap.pictureRow(15)[3 * 15 + 2], 0);  // committed
  // Undo restores the picture but does not bring the rendered objects back.
  ws.UndoStep();
  EXPECT_EQ(rgb(15, 15), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(layer().count(), 1);
}

TEST_F(VectActionTest, SaveDeleteAllAndLoadGiveTheSameObjects) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  start(VectEllipse);
  setColour("Ellipse_pen", 1, 2, 3);
  drag(5, 5, 25, 15);
  set("VectKind", VectText);
  drag(30, 30, 60, 50);
  // The backspace deletes the "!", so the typed text becomes "Hio".
  ws.PaintViewKeyPress(ws.CurrentIndex(), QStringLiteral("Hi!\bo"));
  const int other = foreign(5, vect::FullStyle);
  const std::vector<vect::Object> drawn = {layer().at(0), layer().at(1)};
  EXPECT_EQ(drawn[1].text, QStringLiteral("Hio"));
  // The chosen name has no extension; saving adds ".iev", as the check of the saved path shows.
  port.chosenFile = dir.filePath(QStringLiteral("objects"));
  click("Vect_save");
  ASSERT_EQ(port.fileRequests.size(), 1u);
  EXPECT_TRUE(port.fileRequests[0].save);
  EXPECT_TRUE(port.fileRequests[0].filter.contains(QLatin1String("*.iev")));
  const QString saved = dir.filePath(QStringLiteral("objects.iev"));
  ASSERT_TRUE(QFile::exists(saved));
  // The foreign object on the layer is left out of the file.
  EXPECT_EQ(vect::loadObjectFile(saved)->size(), 2u);  // the panel's objects only
  // Delete-all asks with message 26 and, with no queued "no", removes only the panel's objects.
  click("Vect_delall");
  EXPECT_EQ(port.messages.back(), 26);
  ASSERT_EQ(layer().count(), 1);
  EXPECT_EQ(layer().handleAt(0), other);
  port.chosenFile = saved;
  click("Vect_load");
  // Loaded objects go after the foreign one, in file order and equal to what was drawn.
  ASSERT_EQ(layer().count(), 3);
  EXPECT_EQ(layer().handleAt(0), other);
  EXPECT_EQ(layer().at(1), drawn[0]);
  EXPECT_EQ(layer().at(2), drawn[1]);
  // Loading replaces the panel's objects.
  click("Vect_load");
  EXPECT_EQ(layer().count(), 3);
}

// Whatever id and style the file holds, loading gives the objects the panel's id and full style.
TEST_F(VectActionTest, ObjectsLoadedFromAFileBelongToThePanel) {
  QTemporaryDir dir;
  start(VectRectangle);
  vect::Object o;
  o.kind = vect::Kind::Box;
  o.id = 17;
  o.style = vect::Visible;
  o.points = {{1, 1}, {9, 9}};
  const QString path = dir.filePath(QStringLiteral("foreign.iev"));
  ASSERT_TRUE(vect::saveObjectFile(path, std::vector<vect::Object>{o}));
  port.chosenFile = path;
  click("Vect_load");
  ASSERT_EQ(layer().count(), 1);
  EXPECT_EQ(layer().at(0).id, PanelObjectId);
  EXPECT_EQ(layer().at(0).style, vect::FullStyle);
}

// After a good save, three broken files are loaded one by one; each must leave the one drawn
// object as it was and put the reason in the status bar.
TEST_F(VectActionTest, ABadFileLoadsNothingAndSaysWhy) {
  QTemporaryDir dir;
  start(VectRectangle);
  drag(10, 10, 20, 20);
  const vect::Object before = layer().at(0);
  port.chosenFile = dir.filePath(QStringLiteral("good.iev"));
  click("Vect_save");
  QFile good(port.chosenFile);
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();
  struct Case {
    const char* name;
    QByteArray content;
  };
  // Cut three bytes short, a made-up body, and an empty file.
  const Case cases[] = {{"truncated.iev", bytes.left(bytes.size() - 3)},
                        {"garbage.iev", QByteArray("QIEV\x01\0\0\0\x05\0\0\0garbage", 19)},
                        {"empty.iev", QByteArray()}};
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    f.close();
    port.chosenFile = path;
    click("Vect_load");
    ASSERT_EQ(layer().count(), 1) << c.name;
    EXPECT_EQ(layer().at(0), before) << c.name;
    // Status field 0 reads "Load error: " followed by the file's path.
    EXPECT_TRUE(ws.status(0).startsWith(QLatin1String("Load error: ") + path)) << c.name;
  }
}

// Only a foreign object is on the layer, so the saved file holds no objects; reading it gives an
// empty list, not a failure.
TEST_F(VectActionTest, SavingWithoutPanelObjectsWritesAFileOfNone) {
  QTemporaryDir dir;
  start(VectRectangle);
  foreign(CloneMarkerId);
  port.chosenFile = dir.filePath(QStringLiteral("none.iev"));
  click("Vect_save");
  const std::optional<std::vector<vect::Object>> saved = vect::loadObjectFile(port.chosenFile);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->empty());
}

TEST_F(VectActionTest, CancelledFileDialogsChangeNothing) {
  start(VectRectangle);
  drag(10, 10, 20, 20);
  // An empty chosen file is how the fake port reports a cancelled dialog.
  port.chosenFile.clear();
  click("Vect_load");
  click("Vect_save");
  // Both dialogs were asked for, yet the layer is unchanged.
  EXPECT_EQ(port.fileRequests.size(), 2u);
  EXPECT_EQ(layer().count(), 1);
}

// Delete on a selection holding a panel object and a foreign one: the foreign one stays and is
// unselected.
TEST_F(VectActionTest, DeleteSelectedRemovesPanelObjectsAndUnselectsOthers) {
  start(VectRectangle);
  drag(5, 5, 15, 15);
  drag(20, 5, 30, 15);
  const int other = foreign(5, vect::FullStyle);
  set("VectMode", 1);
  drag(10, 10, 10, 10);
  // The foreign object has full style, so a Shift-click at 65,45 can select it.
  drag(65, 45, 65, 45, Shift);
  ASSERT_EQ(layer().selection().size(), 2u);
  // The first delete is declined, so all three objects remain.
  port.answers = {false};
  click("Vect_delete");
  EXPECT_EQ(layer().count(), 3);
  click("Vect_delete");
  // Both delete clicks asked with message 25.
  EXPECT_EQ(port.messages, (std::vector<int>{25, 25}));
  ASSERT_EQ(layer().count(), 2);
  // What is left of the panel's objects is the second rectangle, which started at 20,5.
  EXPECT_EQ(layer().at(0).points[0], QPointF(20, 5));
  EXPECT_EQ(layer().handleAt(1), other);
  EXPECT_TRUE(layer().selection().empty());
}

// Stretch sets the next look's font height to 0; unstretching restores the height chosen last,
// whether or not that choice was made while stretched.
TEST_F(VectActionTest, StretchReturnsToTheHeightChosenLast) {
  start(VectText);
  EXPECT_EQ(vect().font().height, 11);
  set("Text_stretch", 1);
  EXPECT_EQ(layer().next().look.font.height, 0);
  set("Text_stretch", 0);
  EXPECT_EQ(layer().next().look.font.height, 11);
  port.chosenFont = vect::Font{QStringLiteral("DejaVu Sans"), 20};
  click("Text_font");
  ASSERT_EQ(port.fontsShown.size(), 1u);
  // The dialog opens with the current height, 11.
  EXPECT_EQ(port.fontsShown[0].height, 11);
  EXPECT_EQ(layer().next().look.font, *port.chosenFont);
  set("Text_stretch", 1);
  EXPECT_EQ(layer().next().look.font.height, 0);
  // The dialog shows the height chosen last, and a font chosen while
  // stretched stays stretched.
  port.chosenFont = vect::Font{QStringLiteral("DejaVu Sans"), 30};
  click("Text_font");
  // The dialog offers 20, the last choice, not the 0 of the stretched look.
  EXPECT_EQ(port.fontsShown[1].height, 20);
  EXPECT_EQ(layer().next().look.font.height, 0);
  set("Text_stretch", 0);
  EXPECT_EQ(layer().next().look.font.height, 30);
  // A cancelled dialog changes nothing.
  port.chosenFont.reset();
  click("Text_font");
  EXPECT_EQ(layer().next().look.font.height, 30);
  // The panel made anew starts unstretched with its first font.
  set("Text_stretch", 1);
  // Moving to another action and back builds the panel anew, which drops both the stretch and the
  // chosen font.
  ws.selectAction(0);
  ws.selectAction(VectRow);
  EXPECT_EQ(vect().settings.stretch, 0);
  EXPECT_EQ(layer().next().look.font.height, 11);
}

TEST_F(VectActionTest, RulerFormatIsSetForEveryRulerAtOnce) {
  start(VectRuler);
  drag(10, 10, 50, 10);
  drag(10, 30, 70, 30);
  set("Ruler_digits", 4);
  set("Ruler_scale", 2.5);
  EXPECT_EQ(layer().ruler().digits, 4);
  EXPECT_EQ(layer().ruler().scale, 2.5);
  // The first ruler is 40 pixels long; at scale 2.5 that is 100, shown with 4 digits. The second
  // is 60, giving 150.
  EXPECT_EQ(vect::rulerLabel(layer().at(0), layer().ruler()), QStringLiteral("100.0000 px"));
  EXPECT_EQ(vect::rulerLabel(layer().at(1), layer().ruler()), QStringLiteral("150.0000 px"));
}

// Leaving the panel locks every object to visible only; coming back unlocks only the panel's own
// objects and restores the select mode.
TEST_F(VectActionTest, LeavingTheActionLocksObjectsAndComingBackTakesThePanelsOnes) {
  start(VectRectangle);
  drag(5, 5, 15, 15);
  const int other = foreign(5, vect::FullStyle);
  set("VectMode", 1);
  drag(10, 10, 10, 10);
  // Row 0 is the action whose drag paints rather than puts objects.
  ws.selectAction(0);
  EXPECT_EQ(layer().interaction(), vect::Interaction::None);
  EXPECT_TRUE(layer().selection().empty());
  // Both the panel's object and the foreign one are reduced to visible only.
  EXPECT_EQ(layer().at(0).style, vect::Visible);
  EXPECT_EQ(layer().at(1).style, vect::Visible);
  // Draw's mouse paints; the objects stay.
  drag(40, 40, 45, 45);
  EXPECT_EQ(layer().count(), 2);
  ws.selectAction(VectRow);
  // On return the panel's object gets full style again, but the foreign one stays locked.
  EXPECT_EQ(layer().at(0).style, vect::FullStyle);
  EXPECT_EQ(layer().object(other)->style, vect::Visible);
  EXPECT_EQ(layer().interaction(), vect::Interaction::ObjectSelect);
}

TEST_F(VectActionTest, APressOnAnotherDocumentTakesUpItsObjects) {
  const int first = start(VectRectangle);
  drag(5, 5, 15, 15);
  ws.selectAction(0);
  const int second = newImage(40, 40);
  ws.selectAction(VectRow);
  // The first document is made current while its objects are still locked from when the panel was
  // left.
  ws.pageSelected(first);
  ASSERT_EQ(ws.CurrentIndex(), first);
  EXPECT_EQ(layer().at(0).style, vect::Visible);
  // A press in the view takes up this document's panel objects (full style again) and puts a new
  // one here, not in the second document.
  drag(20, 20, 30, 30);
  EXPECT_EQ(layer().at(0).style, vect::FullStyle);
  EXPECT_EQ(layer().count(), 2);
  EXPECT_EQ(ws.document(second).vectors.count(), 0);
}

// With no document open, every button returns before showing a message or a dialog.
TEST_F(VectActionTest, ButtonsDoNothingWithoutAPicture) {
  ws.selectAction(VectRow);
  for (const char* control : {"Vect_render", "Vect_load", "Vect_save", "Vect_delete", "Vect_delall", "Text_font"})
    click(control);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(port.fileRequests.empty());
  EXPECT_TRUE(port.fontsShown.empty());
}

TEST_F(VectActionTest, ThePageOfTheChosenKindIsShown) {
  start(VectRuler);
  // Only the chosen kind's page is shown, alongside the shared controls such as render and mode.
  EXPECT_TRUE(vect().controlShown(decl("Ruler_scale")));
  EXPECT_FALSE(vect().controlShown(decl("Box_pen")));
  EXPECT_TRUE(vect().controlShown(decl("Vect_render")));
  EXPECT_TRUE(vect().controlShown(decl("VectMode")));
  set("VectKind", VectText);
  EXPECT_FALSE(vect().controlShown(decl("Ruler_scale")));
  EXPECT_TRUE(vect().controlShown(decl("Text_font")));
}

}  // namespace
}  // namespace q24

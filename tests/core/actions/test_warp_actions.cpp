// "5. Warp image" in the workspace: drags on the view, the panel's
// settings and buttons, the control geometry kept per document.
#include <gtest/gtest.h>

#include <cstring>

#include "action_workspace_fixture.h"
#include "actions/warp.h"

namespace q24::testing {
namespace {

// Zero-based row in the action list, i.e. the fifth entry.
constexpr int WarpRow = 4;

class WarpTest : public ActionWorkspaceTest {
 protected:
  // Each call adds a picture, selects the warp action for it and refreshes warp, then returns the
  // new slot.
  int open(int w = 30, int h = 20) {
    const int slot = newPicture(w, h);
    ws.selectAction(WarpRow);
    warp = ws.findAction<WarpAction>();
    return slot;
  }
  // Press, one move and release. With equal points this is a click that still runs through the
  // whole drag.
  void drag(int slot, QPoint from, QPoint to) {
    ws.PaintViewMouseDown(slot, Workspace::MouseButton::Left, Workspace::KeyState{}, from.x(), from.y());
    ws.PaintViewMouseMove(slot, Workspace::KeyState{}, to.x(), to.y());
    ws.PaintViewMouseUp(slot, Workspace::MouseButton::Left, Workspace::KeyState{}, to.x(), to.y());
  }
  // The move before the press hovers the starting point, as the corner and point edits below do
  // before grabbing.
  void hoverAndDrag(int slot, QPoint from, QPoint to) {
    ws.PaintViewMouseMove(slot, Workspace::KeyState{}, from.x(), from.y());
    drag(slot, from, to);
  }
  // Presses a panel button by its control name and fails the test when no row has that control.
  void click(const char* control) {
    const ParamDecl* p = warp->parameters().find(control);
    ASSERT_NE(p, nullptr) << control;
    ws.clickActionButton(*warp, *p);
  }
  // Copies the whole image plane, byteSize bytes from row 0, for before-and-after comparisons.
  std::vector<uint8_t> bytes(int slot) {
    const Plane24& p = doc(slot).ImageBitmap;
    return {p.row(0), p.row(0) + p.byteSize()};
  }
  int undoCount(int slot) { return ws.undoRing(slot).count(); }

  WarpAction* warp = nullptr;
};

TEST_F(WarpTest, DragShorterThanAPixelChangesNothingButLeavesAnUndoStep) {
  // Each mode gets a fresh document, which is closed at the end of the loop.
  for (const int mode : {0, 1, 2, 5, 6, 8, 9, 10, 11, 14, 15, 16}) {
    const int slot = open();
    set("WarpMode", mode);
    const auto before = bytes(slot);
    const int undo = undoCount(slot);
    drag(slot, QPoint(12, 7), QPoint(12, 7));
    EXPECT_EQ(bytes(slot), before) << mode;
    EXPECT_EQ(undoCount(slot), undo + 1) << mode;
    // The rubber line and its handles are gone with the release.
    EXPECT_EQ(doc(slot).vectors.count(), 0) << mode;
    ws.CloseDocument(slot, true);
  }
}

TEST_F(WarpTest, MoveCarriesTheStartPixelToTheEnd) {
  const int slot = open();
  set("WarpAntialias", 0);
  const ImageDocument& d = doc(slot);
  std::array<uint8_t, 3> start;
  // This is pixel (4, 5). With antialiasing off, the drag carries its bytes unchanged to (11, 9).
  std::memcpy(start.data(), d.ImageBitmap.pictureRow(5) + 3 * 4, 3);
  drag(slot, QPoint(4, 5), QPoint(11, 9));
  const uint8_t* end = d.ImageBitmap.pictureRow(9) + 3 * 11;
  EXPECT_EQ((std::array<uint8_t, 3>{end[0], end[1], end[2]}), start);
  // Backup holds the committed result.
  EXPECT_EQ(std::memcmp(d.BackupBitmap.row(0), d.ImageBitmap.row(0), d.ImageBitmap.byteSize()), 0);
}

TEST_F(WarpTest, StrengthKindsFollowTheModeAndCustomIsTheEditsValue) {
  open();
  struct Case {
    int mode, kind, strength;
    double scale;
  };
  const Case cases[] = {
      {1, 0, 400, 4.0},                             // Smear, Strong
      {1, 2, 110, 1.1},                             // Smear, Week
      {2, 0, 200, 2.0 * 0.3183098861837907},        // Ripples, Strong
      {7, 2, 50, 0.5 * 0.3183098861837907},         // Blob, Week
  };
  for (const Case& c : cases) {
    set("WarpMode", c.mode);
    set("Warp_rbts", c.kind);
    // strength is indexed by mode - 1. For Smear, 400 and 110 give scales 4.0 and 1.1, i.e.
    // strength / 100, while Ripples and Blob multiply that by a further constant.
    EXPECT_EQ(warp->settings.strength[c.mode - 1], c.strength);
    EXPECT_NEAR(warp->scale(), c.scale, 1e-12);
    // Preset kinds keep the custom edit disabled, while kind 3 enables it.
    EXPECT_FALSE(warp->controlEnabled(*warp->parameters().find("Warp_ed1")));
  }
  set("WarpMode", 4);
  set("Warp_rbts", 3);
  EXPECT_TRUE(warp->controlEnabled(*warp->parameters().find("Warp_ed1")));
  set("Warp_ed1", -35);
  // Custom mode 4 stores the edit's value in strength[3], even when it is negative.
  EXPECT_EQ(warp->settings.strength[3], -35);
  // Choosing the row again shows its stored kind and value.
  set("WarpMode", 7);
  // Each mode keeps its own kind and value, which are shown again when that mode is chosen.
  EXPECT_EQ(warp->settings.shownKind, 2);
  set("WarpMode", 4);
  EXPECT_EQ(warp->settings.shownKind, 3);
  EXPECT_EQ(warp->settings.shownStrength, -35);
  // Scripts set the per-mode names directly.
  set("WarpStrengthKind[0]", 1);
  // Kind 1 for mode 1 stores 200.
  EXPECT_EQ(warp->settings.strength[0], 200);
}

TEST_F(WarpTest, PopupAndPagesFollowTheMode) {
  open();
  struct Case {
    int mode;
    bool popup;
    PopupMenu menu;
    const char* shown;  // a control of the mode's page
  };
  const Case cases[] = {{0, false, PopupMenu::PMenu12, "WarpBackFilled"},
                        {3, false, PopupMenu::PMenu12, "Warp_rbts"},
                        {12, true, PopupMenu::WarpFields_pop, "Warp_FieldWarp"},
                        {13, true, PopupMenu::PMenu16, "Warp_Rect2Quad"},
                        {16, true, PopupMenu::PMenu13, "WarpBackFilled"},
                        {17, true, PopupMenu::WarpMesh_pop, "WarpMesh_New"}};
  // For each mode, the view's popup (if any) and one control of the mode's page are checked.
  for (const Case& c : cases) {
    set("WarpMode", c.mode);
    EXPECT_EQ(ws.viewHasPopup(), c.popup) << c.mode;
    if (c.popup) { EXPECT_EQ(ws.currentPopup(), c.menu) << c.mode; }
    EXPECT_TRUE(warp->controlShown(*warp->parameters().find(c.shown))) << c.mode;
  }
  set("WarpMode", 0);
  // Mode 0 hides the pages of the other modes.
  EXPECT_FALSE(warp->controlShown(*warp->parameters().find("Warp_Rect2Quad")));
  EXPECT_FALSE(warp->controlShown(*warp->parameters().find("Warp_rbts")));
}

TEST_F(WarpTest, DrawnRectangleAndCornersReproduceThePicture) {
  const int slot = open();
  set("WarpMode", 13);
  set("WarpAntialias", 0);
  const auto before = bytes(slot);
  // The drag from (3, 2) to (20, 15) gives corner 0 at (3, 15) and corner 2 at (20, 2), so the
  // quadrangle is exactly the rectangle.
  drag(slot, QPoint(3, 2), QPoint(20, 15));
  const WarpState* st = warp->state(slot);
  ASSERT_TRUE(st && st->quadDefined);
  EXPECT_EQ(st->corners[0], QPoint(3, 15));
  EXPECT_EQ(st->corners[2], QPoint(20, 2));
  const int undo = undoCount(slot);
  // Mapping the rectangle onto an identical quadrangle leaves the picture unchanged but still adds
  // an undo step.
  click("Warp_Rect2Quad");
  EXPECT_EQ(bytes(slot), before);
  EXPECT_EQ(undoCount(slot), undo + 1);
  click("Warp_Quad2Rect");
  EXPECT_EQ(bytes(slot), before);
  // Warp_Corners moves the quadrangle to the picture's corners, e.g. corner 1 to (29, 19) on a 30
  // x 20 picture.
  click("Warp_Corners");
  EXPECT_EQ(warp->state(slot)->corners[1], QPoint(29, 19));
  for (const char* button : {"Warp_Rect2Quad", "Warp_Quad2Rect"}) {
    click(button);
    EXPECT_EQ(bytes(slot), before) << button;
  }
}

TEST_F(WarpTest, CornerEditingModes) {
  const int slot = open(40, 30);
  set("WarpMode", 13);
  drag(slot, QPoint(10, 5), QPoint(30, 25));
  // Corners c0 (10, 25), c1 (30, 25), c2 (30, 5), c3 (10, 5). Corner 2 is
  // hovered and dragged to (33, 1): a move of (3, -4) from where it was.
  using C = std::array<QPoint, 4>;
  struct Case {
    int mode;
    C expected;
  };
  const Case cases[] = {
      {0, C{QPoint(10, 25), QPoint(30, 25), QPoint(33, 1), QPoint(10, 5)}},  // free
      {1, C{QPoint(10, 25), QPoint(30, 25), QPoint(33, 1), QPoint(13, 1)}},  // its horizontal edge
      {2, C{QPoint(10, 25), QPoint(33, 21), QPoint(33, 1), QPoint(10, 5)}},  // its vertical edge
      {3, C{QPoint(10, 25), QPoint(30, 25), QPoint(33, 1), QPoint(7, 1)}},   // x stretching
      {4, C{QPoint(10, 25), QPoint(33, 29), QPoint(33, 1), QPoint(10, 5)}},  // y stretching
      {5, C{QPoint(7, 29), QPoint(30, 25), QPoint(33, 1), QPoint(10, 5)}},   // diagonal
      {6, C{QPoint(13, 21), QPoint(33, 21), QPoint(33, 1), QPoint(13, 1)}},  // move
      {7, C{QPoint(7, 29), QPoint(33, 29), QPoint(33, 1), QPoint(7, 1)}},    // resize
  };
  for (const Case& c : cases) {
    // Each case clears and redraws, so the corners start from the same rectangle.
    click("Warp_Clear");
    drag(slot, QPoint(10, 5), QPoint(30, 25));
    ws.popupClick(PopupMenu::PMenu16, c.mode);
    EXPECT_EQ(warp->settings.quadEditMode, c.mode);
    // The press at (31, 4) is next to corner 2 at (30, 5). In mode 3, corner 3 moves the opposite
    // way in x, from (10, 5) to (7, 1). In mode 5, the opposite corner 0 moves by (-3, 4) to (7,
    // 29).
    hoverAndDrag(slot, QPoint(31, 4), QPoint(33, 1));
    EXPECT_EQ(warp->state(slot)->corners, c.expected) << "mode " << c.mode;
  }
}

TEST_F(WarpTest, ConcaveQuadrangleShowsMessage11AndChangesNothing) {
  const int slot = open(40, 30);
  set("WarpMode", 13);
  set("WarpBackFilled", 1);
  drag(slot, QPoint(10, 5), QPoint(30, 25));
  // The top-right corner pulled inside past the diagonal.
  hoverAndDrag(slot, QPoint(30, 5), QPoint(14, 21));
  const auto before = bytes(slot);
  const int undo = undoCount(slot);
  for (const char* button : {"Warp_Rect2Quad", "Warp_Quad2Rect", "Warp_FullHouse"}) {
    port.messages.clear();
    click(button);
    // Each button reports only message 11 and leaves the picture as it was.
    EXPECT_EQ(port.messages, std::vector<int>{11}) << button;
    EXPECT_EQ(bytes(slot), before) << button;
  }
  // Refused buttons add no undo step.
  EXPECT_EQ(undoCount(slot), undo);
}

TEST_F(WarpTest, ControlPointsCountBreaksAndUndoLast) {
  const int slot = open(60, 40);
  set("WarpMode", 12);
  // A polyline of three points: the first press stores its point twice.
  drag(slot, QPoint(5, 5), QPoint(20, 5));
  EXPECT_EQ(warp->settings.used, 2);
  drag(slot, QPoint(30, 10), QPoint(30, 10));
  EXPECT_EQ(warp->settings.used, 3);
  // 3 used plus 997 free make up the 1000-point total.
  EXPECT_EQ(warp->settings.free, 997);
  // A break, then a new polyline.
  ws.popupClick(PopupMenu::WarpFields_pop, 0);
  // A break takes a slot of its own, here index 3.
  EXPECT_EQ(warp->settings.used, 4);
  drag(slot, QPoint(40, 30), QPoint(50, 35));
  EXPECT_EQ(warp->settings.used, 6);
  const WarpState* st = warp->state(slot);
  EXPECT_TRUE(st->isBreak(3));
  // src[5] is the end of the second polyline.
  EXPECT_EQ(st->src[5], QPoint(50, 35));
  // Undo last: the new polyline's end, then its lone first point with it.
  click("Warp_UndoLast");
  EXPECT_EQ(warp->settings.used, 4);
  click("Warp_UndoLast");  // the break
  EXPECT_EQ(warp->settings.used, 3);
  click("Warp_UndoLast");
  EXPECT_EQ(warp->settings.used, 2);
  click("Warp_UndoLast");  // one point left: it goes too
  EXPECT_EQ(warp->settings.used, 0);
  click("Warp_UndoLast");
  // With no points left, Undo last does nothing.
  EXPECT_EQ(warp->settings.used, 0);
}

TEST_F(WarpTest, NoMoreThanAThousandControlPoints) {
  const int slot = open(60, 40);
  set("WarpMode", 12);
  for (int i = 0; i < 1100; ++i) drag(slot, QPoint(i % 60, (i / 60) % 40), QPoint(i % 60, (i / 60) % 40));
  // Drags past the limit add nothing, leaving used at WarpMaxPoints and free at 0.
  EXPECT_EQ(warp->settings.used, WarpMaxPoints);
  EXPECT_EQ(warp->settings.free, 0);
  ws.popupClick(PopupMenu::WarpFields_pop, 0);
  // A break needs a slot too, so it is refused when the list is full.
  EXPECT_EQ(warp->settings.used, WarpMaxPoints);
}

TEST_F(WarpTest, FieldLineMovedOnlyInDestinationWarps) {
  const int slot = open(60, 40);
  set("WarpMode", 12);
  set("WarpAntialias", 0);
  drag(slot, QPoint(10, 20), QPoint(50, 20));
  const auto before = bytes(slot);
  const int undo = undoCount(slot);
  ws.popupClick(PopupMenu::WarpFields_pop, 2);  // move destination points
  EXPECT_EQ(warp->settings.fieldEditMode, 3);
  // Only the destination end moves and the source point stays at (50, 20), so the field warp has a
  // displacement to apply.
  hoverAndDrag(slot, QPoint(50, 20), QPoint(50, 30));
  EXPECT_EQ(warp->state(slot)->dst[1], QPoint(50, 30));
  EXPECT_EQ(warp->state(slot)->src[1], QPoint(50, 20));
  click("Warp_FieldWarp");
  EXPECT_NE(bytes(slot), before);
  EXPECT_EQ(undoCount(slot), undo + 1);
}

TEST_F(WarpTest, MeshSizesAreClampedAndNewMeshIsTheIdentity) {
  struct Case {
    int width, height, askV, askH, V, H;
  };
  // A 100 x 100 picture gets at most 5 x 5 from a 10 x 10 request, and 100 x 60 asked for 1 and
  // 100 gets 1 and 3.
  for (const Case c : {Case{100, 100, 10, 10, 5, 5}, Case{100, 60, 1, 100, 1, 3}}) {
    const int slot = open(c.width, c.height);
    set("WarpMode", 17);
    set("WarpMesh_ed1", c.askV);
    set("WarpMesh_ed2", c.askH);
    click("WarpMesh_New");
    const WarpState* st = warp->state(slot);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->meshV, c.V);
    EXPECT_EQ(st->meshH, c.H);
    const auto before = bytes(slot);
    // A new mesh is the identity, so warping with either interpolation setting changes no byte.
    for (const int linear : {1, 0}) {
      set("MeshLinear", linear);
      click("WarpMesh_Warp");
      EXPECT_EQ(bytes(slot), before) << linear;
    }
    ws.CloseDocument(slot, true);
  }
  // Too small for one point: refused.
  const int slot = open(19, 100);
  set("WarpMode", 17);
  // A width of 19 is too small for one mesh point, so no mesh is made.
  click("WarpMesh_New");
  const WarpState* st = warp->state(slot);
  EXPECT_TRUE(!st || st->meshV == 0);
}

TEST_F(WarpTest, DraggedMeshPointStaysInsideThePicture) {
  const int slot = open(100, 80);
  set("WarpMode", 17);
  set("WarpMesh_ed1", 2);
  set("WarpMesh_ed2", 2);
  click("WarpMesh_New");
  const QPoint p = warp->state(slot)->srcMesh[1][1];
  // The drag ends far past the right edge and above the top.
  hoverAndDrag(slot, p, QPoint(500, -40));
  // The point is clamped to the last column and first row of the 100 x 80 picture, and source and
  // destination move together.
  EXPECT_EQ(warp->state(slot)->dstMesh[1][1], QPoint(99, 0));
  EXPECT_EQ(warp->state(slot)->srcMesh[1][1], QPoint(99, 0));
  click("WarpMesh_Warp");
}

TEST_F(WarpTest, GeometryGoesWhenTheDocumentChangesSize) {
  const int slot = open(40, 30);
  set("WarpMode", 13);
  drag(slot, QPoint(10, 5), QPoint(30, 25));
  ASSERT_TRUE(warp->state(slot));
  EXPECT_GT(doc(slot).vectors.count(), 0);
  // Resizing drops the stored geometry and its drawn vectors.
  ASSERT_TRUE(ws.ResizeDocument(20, 20));
  EXPECT_EQ(warp->state(slot), nullptr);
  EXPECT_EQ(doc(slot).vectors.count(), 0);
  // The buttons need the geometry again.
  const auto before = bytes(slot);
  // Without geometry, the button leaves the picture unchanged.
  click("Warp_Rect2Quad");
  EXPECT_EQ(bytes(slot), before);
}

TEST_F(WarpTest, ExplodeRepeatsWithTheSeed) {
  std::vector<uint8_t> first;
  for (int run = 0; run < 2; ++run) {
    const int slot = open();
    set("WarpMode", 14);
    // Reseeding before each drag makes the random explode pattern the same in both runs.
    ws.random.seed(99);
    drag(slot, QPoint(5, 5), QPoint(12, 9));
    if (run == 0)
      first = bytes(slot);
    else
      EXPECT_EQ(bytes(slot), first);
    ws.CloseDocument(slot, true);
  }
}

}  // namespace
}  // namespace q24::testing

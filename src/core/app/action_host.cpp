/*
 * Keeps one action module per action-list row and dispatches to them. SelectAction ends any tool
 * state on the current picture, deselects the old module, takes the row's kind, area and diadic
 * flags, sets up the view's popup and then tells the new module. The list and ActionBook go
 * through setActionBookPage, which selects only when the action page is shown and the list's tag
 * differs from the last selection. The pixel-contract methods share the paint engine's captured
 * effects: prepareAction fills them and blendModeParams, endResultBlend and endPixelPattern read
 * them, so prepareAction has to run first. ws() casts this object to Workspace, so an ActionHost
 * must be the base part of a Workspace.
 */
#include "app/action_host.h"

#include "app/workspace.h"
#include "paint/channel_effects.h"

namespace q24 {

ActionHost::ActionHost() {
  // Each popup starts with its entry's checkedAtStart as the checked item; a negative value marks
  // a command menu whose items are run, not checked (see popupClick).
  for (const PopupMenuEntry& m : popupMenus()) popupChecked_[static_cast<int>(m.menu)] = m.checkedAtStart;
}

ActionHost::~ActionHost() = default;

Workspace& ActionHost::ws() { return static_cast<Workspace&>(*this); }

void ActionHost::makeModules() {
  const auto table = actionTable();
  // Rows without a make factory keep a null module, which is why actionModule and currentModule
  // can return null.
  for (int i = 0; i < ActionCount; ++i)
    if (table[i].make) modules_[i] = table[i].make(ws());
}

ActionModule* ActionHost::actionModule(int index) const {
  // An index out of range, such as the -1 of lastAction_ before any selection, gives null instead
  // of indexing the array.
  return index >= 0 && index < ActionCount ? modules_[index].get() : nullptr;
}

void ActionHost::resetActions() {
  currentPopup_ = PopupMenu::PMenu12;
  viewHasPopup_ = true;
  ApplyAllowed = true;
  diadicAllowed_ = true;
  lastAction_ = -1;
  actionListTag_ = 0;
  actionBookPage_ = 0;
  CurrentActionKind = DrawActionKind;
  BumpScale = 1.0;
  // Each module's reset puts its own parameters back to their defaults.
  for (const auto& m : modules_)
    if (m) m->reset();
}

void ActionHost::setActionParameter(ActionModule& action, const ParamDecl& p, double value) {
  // The value is stored before parameterChanged runs, so the module's change handler reads the new
  // value.
  action.parameters().setValue(p, value);
  action.parameterChanged(p);
  emit ws().actionParametersChanged();
}

void ActionHost::clickActionButton(ActionModule& action, const ParamDecl& p) {
  action.buttonClicked(p);
  emit ws().actionParametersChanged();
  emit ws().uiStateChanged();
}

void ActionHost::pictureGone(int slot) {
  for (const auto& m : modules_)
    if (m) m->pictureGone(slot);
}

// --- the list and the book ------------------------------------------------------------

void ActionHost::selectAction(int index) {
  if (!actionEntry(index)) return;
  actionListClick(index);
}

void ActionHost::actionListClick(int row) {
  if (!actionEntry(row)) return;
  actionListTag_ = row;
  setActionBookPage(1);
}

void ActionHost::setActionBookPage(int page) {
  // Any nonzero page counts as the action page, so 2 becomes 1.
  const int next = page == 0 ? 0 : 1;
  const bool moved = next != actionBookPage_;
  actionBookPage_ = next;
  // SelectAction emits uiStateChanged itself, so the else branch emits only when the shown page
  // actually changed.
  if (next != 0 && actionListTag_ != lastAction_)
    SelectAction(actionListTag_);
  else if (moved)
    emit ws().uiStateChanged();
}

void ActionHost::actionButtonClick() {
  // The view's mouse goes back to the painting handlers: no drag stays.
  if (ImageDocument* d = ws().CurrentDocument(); d && d->DragMode == PanOrPickMode) d->DragMode = 0;
  // Flips between page 0 and page 1.
  setActionBookPage(actionBookPage_ == 0 ? 1 : 0);
}

void ActionHost::SelectAction(int index) {
  const ActionEntry* a = actionEntry(index);
  if (!a) return;
  Workspace& w = ws();
  if (ImageDocument* d = w.CurrentDocument(); d && d->hasImage()) {
    PaintEngine& engine = w.paintEngine();
    // A stroke still running on this document is finished before the old module is deselected.
    if (engine.active() && engine.document() == d) engine.finish();
    // With ToolState 2 Image is copied back from Backup; any nonzero ToolState also refreshes the
    // view, and the state is then cleared.
    if (d->ToolState == 2) d->ImageBitmap.copyFrom(d->BackupBitmap);
    if (d->ToolState != 0) w.RefreshView();
    d->ToolState = 0;
    // The vector objects stay as drawn, out of the mouse's reach.
    w.layerChanged(w.CurrentIndex(), d->vectors.lockAll());
  }
  if (ActionModule* old = currentModule()) old->deselected();
  CurrentActionKind = a->kind;
  ApplyAllowed = a->areaApply;
  diadicAllowed_ = a->diadic;
  // Choosing an action whose popup is PMenu11 checks that menu's first item again.
  if (a->popup == ActionPopup::PMenu11) popupChecked_[static_cast<int>(PopupMenu::PMenu11)] = 0;
  w.setStatus(0, QString::fromLatin1(a->status));
  lastAction_ = index;
  if (ImageDocument* d = w.CurrentDocument()) d->ActionIndex = index;
  // One popup serves every view, so it follows the action even while no
  // picture is open.
  setUpViewPopup(index);
  if (ActionModule* now = currentModule()) now->selected();
  emit w.actionSelected(index);
  emit w.uiStateChanged();
}

// --- the view's popup ------------------------------------------------------------------

void ActionHost::setUpViewPopup(int index) {
  const ActionEntry* a = actionEntry(index);
  if (!a) return;
  // Selection-aware actions get PMenu17 while "Use selections" is on, otherwise PMenu12.
  const PopupMenu selectionAware = ws().marks().useSelections ? PopupMenu::PMenu17 : PopupMenu::PMenu12;
  switch (a->popup) {
    case ActionPopup::SelectionAware: setViewPopup(true, selectionAware); break;
    case ActionPopup::PMenu11: setViewPopup(true, PopupMenu::PMenu11); break;
    case ActionPopup::PMenu14: setViewPopup(true, PopupMenu::PMenu14); break;
    // The masquerade marker mode comes with its action; until then it is off.
    case ActionPopup::MasqueradeMarker:
    case ActionPopup::None: setViewPopup(false, currentPopup_); break;
    case ActionPopup::ByModule: {
      const ActionModule* m = actionModule(index);
      const std::optional<PopupMenu> menu = m ? m->viewPopup() : std::nullopt;
      // The module decides here: no module, or a nullopt from viewPopup, hides the popup and keeps
      // currentPopup_ unchanged.
      setViewPopup(menu.has_value(), menu.value_or(currentPopup_));
      break;
    }
  }
}

void ActionHost::setViewPopup(bool present, PopupMenu menu) {
  viewHasPopup_ = present;
  currentPopup_ = menu;
  if (!present) {
    ws().setStatus(5, QStringLiteral("..."));
    return;
  }
  const PopupMenuEntry& m = popupMenu(menu);
  const int checked = popupChecked(menu);
  // A checked index outside the item list, such as the negative one of a command menu, shows "..."
  // in status field 5.
  ws().setStatus(5, checked >= 0 && checked < static_cast<int>(m.items.size())
                        ? QString::fromLatin1(m.items[checked].caption)
                        : QStringLiteral("..."));
}

void ActionHost::popupClick(PopupMenu menu, int item) {
  const PopupMenuEntry& m = popupMenu(menu);
  if (item < 0 || item >= static_cast<int>(m.items.size())) return;
  // A negative checkedAtStart marks a command menu: the item's tag runs through SettingsClick and
  // no check is stored.
  if (m.checkedAtStart < 0) {
    ws().SettingsClick(m.items[item].tag);
    return;
  }
  popupChecked_[static_cast<int>(menu)] = item;
  // A text waiting to be placed goes when another shape is chosen.
  if (menu == PopupMenu::PMenu12 && drawingShapeCode(item) != 6) ws().paintEngine().dropText();
  // Status field 5 changes only when the clicked menu is the one the view currently shows.
  if (viewHasPopup_ && menu == currentPopup_) ws().setStatus(5, QString::fromLatin1(m.items[item].caption));
  if (ActionModule* action = currentModule()) action->popupClicked(menu, item);
  emit ws().uiStateChanged();
}

// --- the pixel contract ------------------------------------------------------------------

bool ActionHost::prepareAction(ImageDocument& d, int x, int y) {
  ActionModule* action = currentModule();
  if (!action) return false;
  Workspace& w = ws();
  PaintEngine& e = w.paintEngine();
  // The effects are captured before the module's prepare, so the step it binds sees this stroke's
  // channels, colours and restrictions.
  e.effects = captureEffects(w.channels, w.channelColors, w.restrictions);
  e.SampleColour = false;
  d.MixedOutline = false;
  e.actionColour = w.foreground;
  e.backgroundColour = w.background;
  e.setGradientPixelStep(nullptr);
  // A new stroke starts with an empty changed area.
  if (e.StartNewStroke) d.setChangedEmpty();
  return action->prepare(d, x, y);
}

BlendModeParams ActionHost::blendModeParams(int index, bool complement, int bitShift) {
  Workspace& w = ws();
  const CapturedEffects& effects = w.paintEngine().effects;
  BlendModeParams mode;
  mode.index = index;
  mode.complement = complement;
  mode.bitShift = bitShift;
  mode.bumpScale = BumpScale;
  mode.limits = effects.limits;
  mode.divisor = effects.divisor;
  mode.background = {w.background.blue(), w.background.green(), w.background.red()};
  mode.random = &w.random;
  return mode;
}

RestrictionTest ActionHost::restrictionTest() {
  Workspace& w = ws();
  return RestrictionTest(w.restrictions, w.foreground, w.background, &w.random);
}

ImageDocument* ActionHost::startWholeImage(WholeImageOrder order) {
  Workspace& w = ws();
  ImageDocument* d = w.CurrentDocument();
  if (!d || !d->hasImage()) return nullptr;
  // UndoFirst pushes the undo step before prepareAction and PrepareFirst after it; prepareAction's
  // false result is ignored and the document is still returned.
  if (order == WholeImageOrder::UndoFirst) w.PushUndo();
  w.paintEngine().StartNewStroke = true;
  prepareAction(*d, 0, 0);
  if (order == WholeImageOrder::PrepareFirst) w.PushUndo();
  return d;
}

ProgressFn ActionHost::passProgress() {
  // The lambda holds the workspace by reference and forwards ReportProgress's answer, which tells
  // the pass whether to stop.
  return [&w = ws()](int row, int rows) { return w.ReportProgress(row, rows); };
}

void ActionHost::runPixelPattern(ImageDocument& d, PixelOp& op) {
  RestrictionTest restriction = restrictionTest();
  WholeImagePixelPass(d, op, restriction, passProgress());
  // The end runs even after an Esc, so the rows already done are mixed and committed.
  endPixelPattern(d);
}

void ActionHost::endResultBlend(ImageDocument& d) {
  Workspace& w = ws();
  const CapturedEffects& e = w.paintEngine().effects;
  // Any transparency, disabled channel, jitter, bit noise or restriction needs the per-pixel
  // blend; otherwise RestoreImage takes Backup's result as it is.
  if (e.transparency > 0 || !e.allEnabled() || e.jitter > 0 || e.bitNoise > 0 || e.restrictionCount > 0) {
    RestrictionTest restriction = restrictionTest();
    BlendResultIntoImage(d, e.transparency, e, restriction, w.random, passProgress());
    w.CommitImage();
  } else {
    w.RestoreImage();
  }
  w.RefreshView();
}

void ActionHost::endPixelPattern(ImageDocument& d) {
  Workspace& w = ws();
  MixTransparency(d, w.paintEngine().effects.transparency);
  w.CommitImage();
  w.RefreshView();
}

void ActionHost::applyOnImage() {
  // Nothing happens when the current action cannot be applied to an area or no picture is open.
  if (!ApplyAllowed || !ws().hasImage()) return;
  if (ActionModule* action = currentModule()) action->applyOnImage();
}

}  // namespace q24

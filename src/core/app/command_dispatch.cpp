/*
 * Maps command ids to workspace operations and answers the shell's questions about menu entries.
 * commandBuilt is the whitelist: SettingsClick returns at once for an unlisted id and
 * commandEnabled reports it disabled. commandEnabled then applies per-command rules (undo and redo
 * counts, the current action's apply and diadic flags, scanning and plug-in availability) and
 * enables everything else. The check marks in marks_ are read by commandChecked and flipped by
 * toggleMark; every SettingsClick that passes the whitelist ends with uiStateChanged so the shell
 * reads these states again.
 */
#include "app/command_dispatch.h"

#include <QUrl>

#include "app/commands.h"
#include "app/workspace.h"
#include "files/paths.h"
#include "platform/ipl/ipl.h"

namespace q24 {

Workspace& CommandDispatch::ws() { return static_cast<Workspace&>(*this); }
const Workspace& CommandDispatch::ws() const { return static_cast<const Workspace&>(*this); }

bool CommandDispatch::commandBuilt(int id) {
  switch (id) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 11: case 14: case 18: case 19: case 21: case 22:
    case 23: case 26: case 28: case 31: case 32:
    case 33: case 34: case 41: case 42: case 43: case 51: case 52: case 95: case 96: case 97:
    case 29: case 201: case 202:
    case 9: case 10: case 12: case 13: case 121: case 103: case 104: case 1051: case 1052: case 1053:
    case 15: case 203: case 310: case 311: case CmdExit: case CmdZoomIn: case CmdZoomOut:
    case 16: case 17: case 24: case 62: case 101: case 102:
    case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78: case 79: case 701: case 38:
    case CmdResetZoom: case CmdCenterImage: case CmdBrowseQpi: case CmdBrowseQpv: case CmdRedo:
      return true;
    default:
      return false;
  }
}

bool CommandDispatch::commandEnabled(int id) const {
  if (!commandBuilt(id)) return false;
  const Workspace& w = ws();
  // "&Undo" is enabled while the current document has a snapshot.
  if (id == 11) return w.hasImage() && w.undoRing(w.CurrentIndex()).count() > 0;
  if (id == CmdRedo) return w.hasImage() && w.redoCount(w.CurrentIndex()) > 0;
  // The apply entries follow the current action's area rule.
  if (id == 15 || id == 16 || id == 17 || id == 102) return w.ApplyAllowed;
  // Masking with a tile needs both the area rule and maskTileEnabled.
  if (id == 101) return w.ApplyAllowed && w.maskTileEnabled();
  if (id == 53 || id == 54 || id == 55) return w.diadicAllowed();
  // Scanning waits for a known source; one scan at a time, since progress
  // reports let clicks through.
  if (id == 9 || id == 10) return w.scanSourceKnown() && !w.scanning();
  // The browsers wait for a plug-in of their kind.
  if (id == CmdBrowseQpi) return !w.plugins(ImagePlugin).empty();
  if (id == CmdBrowseQpv) return !w.plugins(VideoPlugin).empty();
  return true;
}

bool CommandDispatch::commandChecked(int id) const {
  // Only these ids carry a check mark; every other id reports unchecked.
  switch (id) {
    case 31: return marks_.scrollBars;
    case 32: return marks_.hRuler;
    case 33: return marks_.vRuler;
    case 311: return marks_.pageTabs;
    case 34: return marks_.toolbar;
    case 203: return marks_.syncActions;
    case CmdCenterImage: return marks_.centerImage;
    case CmdUseSelections: return marks_.useSelections;
    default: return false;
  }
}

void CommandDispatch::toggleMark(int id) {
  Workspace& w = ws();
  switch (id) {
    case 31: marks_.scrollBars = !marks_.scrollBars; break;
    case 32: marks_.hRuler = !marks_.hRuler; break;
    case 33: marks_.vRuler = !marks_.vRuler; break;
    case 311: marks_.pageTabs = !marks_.pageTabs; break;
    case 34: marks_.toolbar = !marks_.toolbar; break;
    case 310: marks_.toolsRight = !marks_.toolsRight; break;
    case 203: marks_.syncActions = !marks_.syncActions; break;
    case CmdUseSelections: marks_.useSelections = !marks_.useSelections; break;
    case CmdCenterImage:
      // The new mark is copied to every document slot that is not free, each view is told, and the
      // view origin goes back to (0, 0); with no picture only the mark flips.
      marks_.centerImage = !marks_.centerImage;
      if (w.hasImage()) {
        for (int i = 0; i < MaxDocuments; ++i)
          if (!w.document(i).IsFree) {
            w.document(i).centred = marks_.centerImage;
            emit w.viewChanged(i);
          }
        w.setViewOrigin(0, 0);
      }
      break;
    // Ids that are not toggles return without emitting anything.
    default: return;
  }
  // Scroll bars and rulers change the current document's view, so it gets viewChanged; the other
  // marks only emit uiStateChanged below.
  if (w.CurrentIndex() >= 0 && (id == 31 || id == 32 || id == 33)) emit w.viewChanged(w.CurrentIndex());
  emit w.uiStateChanged();
}

void CommandDispatch::SettingsClick(int tag) {
  if (!commandBuilt(tag)) return;
  Workspace& w = ws();
  Port& port = w.port();
  switch (tag) {
    case 1: w.NewImage(); break;
    case 2: {
      const QString file = port.chooseOpenFile(w.directories.ImageOpen);
      // An empty file name opens nothing.
      if (!file.isEmpty()) w.openImageFile(file);
      break;
    }
    case 3: w.save(false); break;
    case 4: w.save(true); break;
    case 5: w.revert(); break;
    case 9: w.acquireImage(); break;
    case 10: w.selectScanSource(); break;
    case 12: w.copyImageToClipboard(); break;
    case 13: port.clearClipboard(); break;
    case 121: w.pasteAsNewImage(); break;
    case 103: w.exportMask(); break;
    // The four import ids share importMask, which gets the tag to tell them apart.
    case 104: case 1051: case 1052: case 1053: w.importMask(tag); break;
    case 11: w.UndoStep(); break;
    case CmdRedo: w.RedoStep(); break;
    case 14: w.clearImage(); break;
    case 15: w.applyOnImage(); break;
    case 16: case 17: w.ApplyThroughArea(tag); break;
    case 101: w.MaskWithTile(); break;
    case 102: w.AutoMask(); break;
    case 71: w.DecreaseColors(); break;
    case 72: w.ReduceColorBits(); break;
    case 73: w.MirrorImage(0); break;
    case 74: w.MirrorImage(1); break;
    case 75: w.ResizeImage(); break;
    case 76: w.RotateImage(); break;
    case 77: w.CanvasImage(); break;
    case 78: w.TileImage(); break;
    case 79: w.NegativeImage(); break;
    case 701: w.GrayScaleImage(); break;
    case 38: w.FloatZoom(); break;
    case 24: port.openDialog(Dialog::Contour); break;
    case 62: port.openDialog(Dialog::EdgeDetectors); break;
    case 7: port.openDialog(Dialog::Preferences); break;
    case 21: port.openDialog(Dialog::Brush); break;
    case 22: port.openDialog(Dialog::Restrictions); break;
    case 23: port.openDialog(Dialog::Channels); break;
    case 26: port.openDialog(Dialog::Shadow); break;
    case 8: w.closeCurrentWithQuestion(); break;
    case 96:
      // Closing all and cloning run only when ShowMessageBox returns true, and only with a picture
      // open.
      if (w.hasImage() && w.ShowMessageBox(29)) w.CloseAllDocuments();
      break;
    case 97:
      if (w.hasImage() && w.ShowMessageBox(31)) w.CloneDocument(w.CurrentIndex());
      break;
    case 18:
      if (w.hasImage()) {
        ImageDocument& d = *w.CurrentDocument();
        // XOR with 255 inverts every mask byte in place, so 0 becomes 255 and 200 becomes 55.
        ipl::xorS(d.Mask, d.Mask, 255);
      }
      break;
    case 19:
      if (w.hasImage()) InvertContour(*w.CurrentDocument());
      break;
    case 28:
      if (w.ShowMessageBox(5)) w.resetAllSettings();
      break;
    case 31: case 32: case 33: case 34: case 203: case 310: case 311: case CmdCenterImage:
      toggleMark(tag);
      break;
    case CmdUseSelections:
      toggleMark(tag);
      // The drag mode is cleared and the popup rebuilt, since setUpViewPopup chooses PMenu17 or
      // PMenu12 from this mark.
      if (ImageDocument* d = w.CurrentDocument()) d->DragMode = 0;
      w.setUpViewPopup(w.lastAction());
      break;
    case CmdZoomIn:
      // Zoom doubles only while it is below 1600, so from 800 it reaches 1600 and stops.
      if (w.hasImage() && w.zoom() < 1600) w.setZoom(w.zoom() * 2);
      break;
    case CmdZoomOut:
      // Zoom halves only while it is above 10, so the last step can land below 10.
      if (w.hasImage() && w.zoom() > 10) w.setZoom(w.zoom() / 2);
      break;
    case CmdResetZoom:
      if (w.hasImage()) {
        // Reset zoom returns to 100 and puts the view origin back at (0, 0).
        w.setZoom(100);
        w.setViewOrigin(0, 0);
      }
      break;
    case 95:
      if (w.hasImage()) w.ToggleDock();
      break;
    case 51: w.nextPage(1); break;
    case 52: w.nextPage(-1); break;
    case 29: w.openPictureWindow(w.tileWindow, Dialog::BackgroundTiles); break;
    case 202: w.openPictureWindow(w.textureWindow, Dialog::Textures); break;
    case 201: w.openPaletteSettings(); break;
    case 41: port.openDialog(Dialog::About); break;
    case 42: port.openDialog(Dialog::Tutorial); break;
    case 43: {
      // Help opens the index page under the program data folder as a local file URL.
      const QString help = programDataFolder() + QStringLiteral("/q24help/index.html");
      port.openUrl(QUrl::fromLocalFile(help).toString());
      break;
    }
    case CmdBrowseQpi: w.openPluginBrowser(ImagePlugin); break;
    case CmdBrowseQpv: w.openPluginBrowser(VideoPlugin); break;
    // Exit only emits closeRequested and leaves the closing to whoever handles that signal.
    case CmdExit: emit w.closeRequested(); break;
    default: break;
  }
  // Emitted for every built tag, even when the command did nothing, for example zooming at a
  // limit.
  emit w.uiStateChanged();
}

}  // namespace q24

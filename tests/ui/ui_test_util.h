#pragma once
// What the shell's tests share: a workspace behind the real Qt port, named
// children of a window, and a test picture.
#include <QColor>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>

#include <cstdint>

#include "app/qt_port.h"
#include "app/workspace.h"
#include "document/document.h"
#include "modal_answerer.h"

namespace q24::testing {

struct ShellEnv {
  QtPort port;
  Workspace ws{port};
  ModalAnswerer answerer;
  ShellEnv() { port.attach(&ws, nullptr); }
};

template <typename T>
T* child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  if (!c) qWarning("no child %s", name);
  return c;
}

inline void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

// The test picture: neighbouring pixels never share a colour.
inline QColor patternColor(int x, int y) {
  return QColor((x * 37 + 5) & 255, (y * 53 + 9) & 255, (x * 11 + y * 7) & 255);
}

inline void paintPattern(ImageDocument& d) {
  for (int y = 0; y < d.Height; ++y) {
    uint8_t* px = d.ImageBitmap.pictureRow(y);
    for (int x = 0; x < d.Width; ++x, px += 3) {
      const QColor c = patternColor(x, y);
      px[0] = static_cast<uint8_t>(c.blue());
      px[1] = static_cast<uint8_t>(c.green());
      px[2] = static_cast<uint8_t>(c.red());
    }
  }
}

}  // namespace q24::testing

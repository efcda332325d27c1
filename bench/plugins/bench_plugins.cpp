// PluginRun: the host running a plug-in that does nothing (load, resolve,
// fill the records from a 4000 x 3000 document, call, unload) against the
// raw dlopen, dlsym, call and dlclose of the same file.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "app/workspace.h"
#include "common.h"
#include "files/paths.h"
#include "qpi.h"
#include "quiet_port.h"

namespace q24::bench {
namespace {

// A private data folder holding the plug-in, and a workspace with one
// 4000 x 3000 picture.
struct Setup {
  QTemporaryDir data;
  QuietPort port;
  std::unique_ptr<Workspace> ws;
  QString plugin;

  Setup() {
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    plugin = pluginFolders().constLast() + QStringLiteral("/nothing.QPI");
    QFile::copy(QStringLiteral(Q24_BENCH_PLUGIN), plugin);
    ::chmod(QFile::encodeName(plugin).constData(), 0644);
    ws = std::make_unique<Workspace>(port);
    ws->ScanPlugins(ImagePlugin);
    ws->acceptNewImage(PictureWidth, PictureHeight, 0);
    if (ws->plugins(ImagePlugin).size() != 1 || !ws->NewBlankDocument()) std::abort();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void ours(benchmark::State& state) {
  Workspace& ws = *setup().ws;
  for (auto _ : state)
    if (!ws.RunPlugin(0, ImagePlugin)) state.SkipWithError("the plug-in did not run");
}

int32_t answer(uint32_t) { return 1; }

void base(benchmark::State& state) {
  const QByteArray path = QFile::encodeName(setup().plugin);
  QPI_Document document{};
  QPI_BitmapObjects bitmaps{};
  QPI_IplRecord ipl{};
  QPI_MglRecord mgl{};
  QPI_ViewRecord view{};
  QPI_Exchange exchange{};
  QPI_Root root{&document, &bitmaps, &ipl, &mgl, &view, &exchange};
  for (auto _ : state) {
    void* library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    auto version = reinterpret_cast<int32_t (*)()>(::dlsym(library, "QPI_GetPlugInVersion"));
    auto execute = reinterpret_cast<int32_t (*)(QPI_Root*, QPI_HostCallback)>(::dlsym(library, "QPI_Execute"));
    if (version() == QPI_VERSION_IMAGE) benchmark::DoNotOptimize(execute(&root, &answer));
    ::dlclose(library);
  }
}

Q24_BENCH_PAIR_CPU("PluginRun", ours, base);

}  // namespace
}  // namespace q24::bench

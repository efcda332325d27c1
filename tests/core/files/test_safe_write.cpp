// The streamed safe write: what a writer puts into the file's sink, with
// small and large writes and seeks back and past the end, lands in the file
// exactly as in memory; a writer that gives up leaves the target alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <numeric>
#include <vector>

#include "files/safe_write.h"

namespace q24 {
namespace {

// Small writes that fill the buffer, one larger than it, a patch of the
// header, a gap past the end and a write in the middle of the buffered part.
void writeSample(ByteSink& s) {
  std::vector<uint8_t> large(700 * 1024);
  std::iota(large.begin(), large.end(), uint8_t{7});
  s.write("HEAD", 4);
  s.put32le(0);
  for (int i = 0; i < 100000; ++i) s.put16le(static_cast<uint32_t>(i));
  s.write(large.data(), large.size());
  const uint64_t end = s.position();
  s.seek(4);
  s.put32le(static_cast<uint32_t>(end));
  s.seek(end + 10);
  s.write("TAIL", 4);
  s.seek(end - 3);
  s.put8(0xee);
  s.seek(s.size());
  for (int i = 0; i < 5; ++i) s.put8(static_cast<uint8_t>(i));
}

TEST(SafeWrite, TheFileHoldsWhatTheWriterPutInTheSink) {
  std::vector<uint8_t> expected;
  MemorySink memory(expected);
  writeSample(memory);
  ASSERT_TRUE(memory.ok());
  // The gap reads as zeros in memory as in the file.
  const uint64_t tail = expected.size() - 9;
  for (uint64_t i = tail - 10; i < tail; ++i) ASSERT_EQ(expected[i], 0) << i;

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.bin"));
  uint64_t size = 0;
  const WriteStatus st = replaceFileWith(path, [&](ByteSink& s) {
    writeSample(s);
    size = s.size();
    return s.ok();
  });
  ASSERT_TRUE(st.ok) << st.reason.toStdString();
  EXPECT_EQ(size, expected.size());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  ASSERT_EQ(static_cast<size_t>(written.size()), expected.size());
  EXPECT_EQ(std::memcmp(written.constData(), expected.data(), expected.size()), 0);
}

TEST(SafeWrite, AWriterThatGivesUpLeavesTheTargetAlone) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("keep.txt"));
  ASSERT_TRUE(replaceFile(path, QByteArrayView("old")).ok);
  const WriteStatus st = replaceFileWith(path, [](ByteSink& s) {
    s.write(std::vector<char>(1 << 20, 'x').data(), 1 << 20);
    return false;
  });
  EXPECT_FALSE(st.ok);
  EXPECT_TRUE(st.reason.isEmpty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

}  // namespace
}  // namespace q24

#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char* argv[]) {
  // Text needs the font database.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

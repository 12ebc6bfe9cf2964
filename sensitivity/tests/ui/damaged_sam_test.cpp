// Opening a ".sam" that is no sample file, as a user does (the command line,
// File > Open): the good ".sae" beside it and its backup stay as they were,
// and the message names the file the user opened.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <filesystem>
#include <random>

#include "ui_test_support.h"

namespace tesvane {
namespace {

using test::ReadText;
using test::TWindowFixture;
using test::WriteText;

class DamagedSam : public TWindowFixture {};

TEST_F(DamagedSam, TheSamplesBesideItAreKept) {
  const std::string dir = Folder();
  const std::string sam = dir + "/supply.sam", sae = dir + "/supply.sae",
                    bak = dir + "/supply_bak.sae";
  const std::string good = "a, b\r\n1, 2\r\n3, 4\r\n";
  std::string random(4096, '\0');
  std::mt19937 generator(7);
  for (char& c : random) c = static_cast<char>(generator() & 0xFF);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"random bytes", random},
      {"an empty file", ""},
      {"NUL bytes", std::string(64, '\0')},
      {"0xFF bytes", std::string(64, '\xFF')},
      {"names but no sample count", "1\r\nx\r\n0\r\n"},
      {"counts but no number in any sample", "1\r\nx\r\n0\r\n2\r\nabc\r\n\r\n"},
  };
  const QString message = "File supply.sam is corrupt or has wrong format";
  bool byCommandLine = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(sae, good);
    WriteText(sam, c.bytes);
    services.Boxes.clear();
    if (byCommandLine) {
      TFormTesvaneMain& w = Start(QString::fromStdString(sam));
      QTRY_COMPARE(services.Boxes.size(), size_t(1));
      EXPECT_EQ(w.windowTitle(), "Tesvane- [No sample file loaded]");
    } else {
      services.OpenAnswers = {QString::fromStdString(sam)};
      window->actOpen->trigger();
      ASSERT_EQ(services.Boxes.size(), 1u);
    }
    EXPECT_EQ(services.Boxes[0].Text, message);
    EXPECT_EQ(services.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(window->cklstConditioned->count(), 0);
    // A second try changes nothing either.
    services.OpenAnswers = {QString::fromStdString(sam)};
    window->actOpen->trigger();
    EXPECT_EQ(services.Texts(), (QStringList{message, message}));
    EXPECT_EQ(ReadText(sae), good);
    EXPECT_FALSE(std::filesystem::exists(bak));
    EXPECT_EQ(ReadText(sam), c.bytes);
    byCommandLine = false;
  }

  // A good ".sam" is still converted, the previous ".sae" kept as the backup.
  WriteText(sam, "1\r\nx\r\n0\r\n2\r\n 1.5\r\n-2\r\n");
  services.OpenAnswers = {QString::fromStdString(sam)};
  window->actOpen->trigger();
  EXPECT_EQ(window->windowTitle(), QString::fromStdString("Tesvane - " + sae));
  EXPECT_EQ(ReadText(sae), "x, \r\n 1.5\r\n-2\r\n");
  EXPECT_EQ(ReadText(bak), good);
}

}  // namespace
}  // namespace tesvane

// A file that is not a sample file, opened as a user does (the command line,
// File > Open): a clear message, and nothing is shown.
#include "main_window_fixture.h"
#include "ui/main_window.h"
#include "ui/start_up.h"

namespace {

TEST_F(MainWindowTest, AFileThatIsNoSampleFileIsRefused) {
  // What a model file begins with: the header length, the design version,
  // the model type and its name; then a variable's short name.
  std::string model("\xCE\x01\x00\x00", 4);
  model += std::string("\x00\x00\x00\x00\x00\x00\x00\x40\x02\x00\x00\x00", 12);
  model +=
      "\x07"
      "FORMULA" +
      std::string(480, '\0') +
      "\x01"
      "a" +
      std::string(64, '\0');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"supply.tsm", model},
      {"text.sae", "a, b\r\n1, 2\r\n" + std::string(8, '\0') + "\r\n3, 4\r\n"},
      {"control.csv", "a\x01, b\r\n1, 2\r\n"},
  };
  TFrmTesplore window(QRect(0, 0, 1280, 1024));
  bool byCommandLine = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString(dir.Write(c.name, c.bytes));
    services.boxes.clear();
    if (byCommandLine) {
      EXPECT_TRUE(ProcessCommandLine(window, {"prog", path}));
    } else {
      services.open = path;
      window.m_actOpen->trigger();
    }
    byCommandLine = false;
    ASSERT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(services.boxes[0],
              QString("Tesplore Error|Error reading sample file \"%1\"\n\nDetails:  The file is "
                      "not a sample file\n\nFunction: 'SaeSampleFileReader::ReadHeader")
                  .arg(c.name));
    EXPECT_EQ(window.windowTitle(), "Tesplore - no sample file loaded");
    EXPECT_EQ(window.m_lstRandVar->count(), 0);
    EXPECT_FALSE(window.m_actSaveSel->isEnabled());
  }
  // A text sample file still opens.
  window.LoadAndShowSampleFile(Samples("good.sae", 2, 10));
  EXPECT_EQ(window.m_lstRandVar->count(), 2);
  EXPECT_EQ(window.TotalSamples->text(), "(Total: 10)");
}

}  // namespace

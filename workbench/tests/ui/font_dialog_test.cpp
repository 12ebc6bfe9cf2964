// The report's font dialog: OK without a change gives back the font it was
// given, whatever the toolkit's chooser made of it; a change takes only what
// the user changed.
#include "font_dialog.h"
#include "test_application.h"

#include <QApplication>
#include <QFontDialog>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace tesmira::wb {

// A font in a failure message: "name, size" and its face.
void PrintTo(const TRepFont& f, std::ostream* out) {
  *out << f.name << ", " << f.size << (f.bold ? " bold" : "") << (f.italic ? " italic" : "")
       << (f.underline ? " underlined" : "") << " (set " << f.charset << ")";
}

namespace {

using test::EnsureApplication;

QLineEdit* EditShowing(TFontTsmDialog& d, const QString& text) {
  for (QLineEdit* e : d.fontDialog->findChildren<QLineEdit*>())
    if (e->text() == text) return e;
  return nullptr;
}

TEST(FontTsmDialog, OkWithoutAChangeKeepsTheFont) {
  EnsureApplication();
  // A family Debian does not have, the picture font (whose chooser may
  // preselect another face) and a bold italic underlined heading font.
  const TRepFont fonts[] = {{"Times New Roman", 12, false, false, false, 0},
                            {"DejaVu Sans Mono", 9, false, false, false, 0},
                            {"DejaVu Sans", 14, true, true, true, 0},
                            {"Symbol", 12, false, false, false, 2}};
  for (const TRepFont& font : fonts) {
    SCOPED_TRACE(font.name);
    TFontTsmDialog d(font);
    EXPECT_EQ(d.SelectedFont(), font);
  }
  // A family the machine lacks is shown under its stored name.
  TFontTsmDialog d(fonts[0]);
  EXPECT_NE(EditShowing(d, "Times New Roman"), nullptr);
}

TEST(FontTsmDialog, AChangedSizeKeepsTheFamilyAndFace) {
  EnsureApplication();
  const TRepFont font{"Times New Roman", 12, false, false, false, 0};
  TFontTsmDialog d(font);
  d.show();
  QLineEdit* size = EditShowing(d, "12");
  ASSERT_NE(size, nullptr);
  QTest::mouseClick(size, Qt::LeftButton);
  size->selectAll();
  QTest::keyClicks(size, "16");
  TRepFont expected = font;
  expected.size = 16;
  EXPECT_EQ(d.SelectedFont(), expected);
}

}  // namespace
}  // namespace tesmira::wb

// Cutting a text to a width: whole when it fits, the most that fits with
// "..." otherwise, never a character split, and in the middle the ends that
// tell names apart kept.
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

#include "elide_text.h"

// Font lookup keeps a few blocks in the font library's caches for the life of
// the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace common {
namespace {

// One application for the program, kept to its end as the fonts need it;
// it exists before the first font.
QFont TestFont() {
  static int argc = 1;
  static char name[] = "common_widgets_tests";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  return QFont("DejaVu Sans", 9);
}

// No lone half of a surrogate pair, and no combining mark at the start of
// a piece (after "..." or at the text's start).
bool WholeCharacters(const QString& s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i].isHighSurrogate() && (i + 1 >= s.size() || !s[i + 1].isLowSurrogate())) return false;
    if (s[i].isLowSurrogate() && (i == 0 || !s[i - 1].isHighSurrogate())) return false;
    if (s[i].category() == QChar::Mark_NonSpacing && (i == 0 || s[i - 1] == '.')) return false;
  }
  return true;
}

class ElideTextTest : public ::testing::Test {
 protected:
  QFontMetrics fm_{TestFont()};
};

TEST_F(ElideTextTest, EveryWidthGivesTheMostThatFitsInWholeCharacters) {
  const QString names[] = {
      "leadtime_of_the_supplier_in_working_days",
      // Letters outside the basic plane (two UTF-16 units each) and a letter
      // with a combining accent.
      QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81 price e\xCC\x81t\xC3\xA9 "
                        "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82 end"),
  };
  for (const QString& text : names)
    for (TElideAt at : {TElideAt::End, TElideAt::Middle}) {
      const int full = fm_.horizontalAdvance(text);
      for (int width = 0; width <= full + 2; ++width) {
        SCOPED_TRACE(text.toStdString() + " at width " + std::to_string(width) +
                     (at == TElideAt::End ? " end" : " middle"));
        const QString shown = ElideText(fm_, text, width, at);
        EXPECT_TRUE(WholeCharacters(shown)) << shown.toStdString();
        if (width >= full) {
          EXPECT_EQ(shown, text);
          continue;
        }
        ASSERT_TRUE(shown.contains("...")) << shown.toStdString();
        if (shown != "...") {
          EXPECT_LE(fm_.horizontalAdvance(shown), width);
        }
        // What is kept is the text's own beginning and (in the middle) end.
        const qsizetype dots = shown.indexOf("...");
        EXPECT_TRUE(text.startsWith(shown.left(dots)));
        EXPECT_TRUE(text.endsWith(shown.mid(dots + 3)));
        if (at == TElideAt::End) {
          EXPECT_TRUE(shown.endsWith("..."));
        }
        // One more character does not fit.
        if (at == TElideAt::End && shown.size() - 3 < text.size()) {
          qsizetype next = shown.size() - 3 + 1;
          while (next < text.size() &&
                 (text[next].isLowSurrogate() || text[next].category() == QChar::Mark_NonSpacing))
            ++next;
          EXPECT_GT(fm_.horizontalAdvance(text.left(next) + "..."), width);
        }
      }
    }
}

// Names with a 36-character common prefix stay told apart in the middle,
// not at the end.
TEST_F(ElideTextTest, MiddleKeepsTheEndsOfNamesWithACommonPrefix) {
  const QString prefix = "variable_with_a_long_common_prefix__";
  ASSERT_EQ(prefix.size(), 36);
  const int width = fm_.horizontalAdvance(prefix.left(16));
  QStringList middle, end;
  for (const char* tail : {"01", "02", "a_", "b_"}) {
    middle << ElideText(fm_, prefix + tail, width, TElideAt::Middle);
    end << ElideText(fm_, prefix + tail, width, TElideAt::End);
  }
  EXPECT_EQ(middle.size(), QSet<QString>(middle.begin(), middle.end()).size())
      << middle.join(' ').toStdString();
  EXPECT_EQ(QSet<QString>(end.begin(), end.end()).size(), 1) << end.join(' ').toStdString();
  EXPECT_TRUE(middle[0].startsWith("var")) << middle[0].toStdString();
  EXPECT_TRUE(middle[0].endsWith("_01")) << middle[0].toStdString();
}

// A title of words and names: every width from the whole down gives a text
// that fits; while the names can keep their first and last four characters
// each keeps both ends and the words stay whole, then the first words give
// way from their start, and last the whole text is cut in its middle.
TEST_F(ElideTextTest, NamesWithinATextKeepBothEnds) {
  const QString p = QString::fromUtf8("Größe_der_jährlichen_Lagerverlustrat_v16");
  const QString b = QString::fromUtf8("Ölpreis_Nordsee_Terminmarkt_Brent_in_E01");
  const QStringList pieces = {"Conditional expectation E[", p, "|", b, "] plot"};
  const QString whole = pieces.join(QString());
  auto keepsEnds = [](const QString& shown, const QString& name) {
    const qsizetype dots = shown.indexOf("...");
    return shown == name || (dots > 0 && name.startsWith(shown.left(dots)) &&
                             name.endsWith(shown.mid(dots + 3)) && shown.size() > dots + 3);
  };
  int namesKept = 0, wordsCut = 0;
  for (int width = fm_.horizontalAdvance(whole) + 1; width >= 0; --width) {
    SCOPED_TRACE(width);
    const QString shown = ElideNames(fm_, pieces, width);
    if (shown != "...") {
      EXPECT_LE(fm_.horizontalAdvance(shown), width) << shown.toStdString();
    }
    const qsizetype open = shown.indexOf('['), bar = shown.indexOf('|'),
                    close = shown.lastIndexOf("] plot");
    if (open < 0 || bar < 0 || close < 0 || !shown.endsWith("] plot")) {
      EXPECT_TRUE(keepsEnds(shown, whole) ||
                  (shown.startsWith("...") && whole.endsWith(shown.mid(3))))
          << shown.toStdString();
      continue;
    }
    const QString first = shown.mid(open + 1, bar - open - 1);
    const QString second = shown.mid(bar + 1, close - bar - 1);
    EXPECT_TRUE(keepsEnds(first, p) && first.endsWith("v16")) << shown.toStdString();
    EXPECT_TRUE(keepsEnds(second, b) && second.endsWith("E01")) << shown.toStdString();
    if (shown.startsWith(pieces[0]))
      ++namesKept;
    else if (shown.startsWith("...") && pieces[0].endsWith(shown.mid(3, open + 1 - 3)))
      ++wordsCut;
    else
      ADD_FAILURE() << shown.toStdString();
  }
  EXPECT_GT(namesKept, 50);
  EXPECT_GT(wordsCut, 50);
  // A text without names is cut in its middle.
  EXPECT_EQ(ElideNames(fm_, {"Conditional expectation plot"}, 60),
            ElideText(fm_, "Conditional expectation plot", 60, TElideAt::Middle));
  // Short names stay whole while a long one is cut.
  EXPECT_EQ(ElideNames(fm_, {"Regression of ", "y", " on ", p},
                       fm_.horizontalAdvance("Regression of y on ") +
                           fm_.horizontalAdvance(p.left(8) + "...")),
            "Regression of y on " +
                ElideText(fm_, p, fm_.horizontalAdvance(p.left(8) + "..."), TElideAt::Middle));
}

}  // namespace
}  // namespace common

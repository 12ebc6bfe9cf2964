// Names cut to a width keep the letters that tell them from the others of
// their set, wherever those stand; drawn from the hostile name sets.
#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

#include "elide_text.h"
#include "hostile_names.h"
#include "name_rows.h"
#include "names_apart.h"

namespace common {
namespace {

QFont ApartFont() {
  static int argc = 1;
  static char name[] = "names_apart_tests";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  return QFont("DejaVu Sans", 9);
}

QStringList ToQt(const std::vector<std::string>& names) {
  QStringList out;
  for (const auto& n : names) out << QString::fromStdString(n);
  return out;
}

// At every width from a check list's 85 pixels on, every set, whatever its
// names differ by: each row a cut of its name (whole where it fits), no
// wider than the row, and no two rows alike. Narrower rows keep the letters
// that tell the names apart even where they are wider.
TEST(NamesApart, EveryRowToldApartAtEveryWidth) {
  const QFontMetrics fm(ApartFont());
  for (uint64_t seed : test::HostileNameSeeds(40))
    for (test::TNamePlace place : {test::TNamePlace::Start, test::TNamePlace::Middle,
                                   test::TNamePlace::End, test::TNamePlace::Mixed}) {
      const int letters = seed % 4 == 0 ? 0 : 45;
      const test::THostileNames set = test::HostileNames(seed, {30, letters, place, true});
      SCOPED_TRACE(set.Describe);
      const QStringList names = ToQt(set.Names);
      for (int width : {30, 85, 140, 220, 400}) {
        SCOPED_TRACE(width);
        const QStringList shown = ElideApart(fm, names, width);
        ASSERT_EQ(shown.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
          EXPECT_TRUE(test::IsCutOf(shown[i], names[i])) << shown[i].toStdString();
          if (fm.horizontalAdvance(names[i]) <= width) {
            EXPECT_EQ(shown[i], names[i]);
          }
          if (width >= 85) {
            EXPECT_LE(fm.horizontalAdvance(shown[i]), width) << shown[i].toStdString();
          }
        }
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), names.size());
      }
    }
}

// The rows that named the same in the lists: 45 letters alike but for one
// in their middle, at 85 pixels.
TEST(NamesApart, TheLetterInTheMiddleStays) {
  const QFontMetrics fm(ApartFont());
  const QString a = QString::fromUtf8("Durchschnitt_Rate_von_a_der_Verluste_pro_Quar");
  QStringList names;
  for (const char* letter : {"a", "ä", "b", "Ä", "é", "ж", "'", "o"})
    names << QString(a).replace(22, 1, QString::fromUtf8(letter));
  const QStringList shown = ElideApart(fm, names, 85);
  for (qsizetype i = 0; i < names.size(); ++i) {
    // The letter stands between the two cuts, with what is around it.
    const QStringList pieces = shown[i].split("...");
    EXPECT_TRUE(pieces.size() == 3 && pieces[1].contains(names[i].mid(22, 1)) &&
                pieces[1].size() >= 2)
        << shown[i].toStdString();
    EXPECT_TRUE(shown[i].startsWith("D") && shown[i].endsWith("r")) << shown[i].toStdString();
  }
  // One name alone, or names apart by their ends, are cut evenly in the middle.
  EXPECT_EQ(ElideApart(fm, {a}, 85), QStringList{ElideText(fm, a, 85, TElideAt::Middle)});
}

// A title of two names alike but for a letter in their middle keeps that
// letter in each.
TEST(NamesApart, NamesOfATitleStayApart) {
  const QFontMetrics fm(ApartFont());
  const QString a = QString::fromUtf8("Durchschnitt_Rate_von_a_der_Verluste_pro_Quar");
  const QString b = QString(a).replace(22, 1, QString::fromUtf8("ä"));
  for (int width : {200, 260, 320}) {
    const QString title = ElideNames(fm, {"Regression of ", a, " on ", b}, width);
    SCOPED_TRACE(title.toStdString());
    EXPECT_LE(fm.horizontalAdvance(title), width);
    const qsizetype on = title.indexOf(" on ");
    ASSERT_GT(on, 0);
    const QString first = title.mid(14, on - 14), second = title.mid(on + 4);
    EXPECT_NE(first, second);
    EXPECT_TRUE(test::IsCutOf(first, a) && test::IsCutOf(second, b));
  }
}

// Lists at the sizes where the comparison changes its way (all pairs up to
// 400 names, near ones beyond): a list of hostile names, and a result
// list's column where each name stands in many rows (21 or more variables
// all against all). Each row a cut of its name, one name read the same in
// every row, two names never alike; a view that cuts row by row
// (TTellingCache) shows what the whole list cut at once shows.
TEST(NamesApart, ListsOfEverySizeStayApart) {
  const QFontMetrics fm(ApartFont());
  for (uint64_t seed : test::HostileNameSeeds(2))
    for (int rows : {10, 400, 401, 2000})
      for (bool repeated : {false, true}) {
        int count = rows;
        if (repeated)
          while (count > 1 && (count - 1) * (count - 1) >= rows) --count;
        const test::THostileNames set =
            test::HostileNames(seed, {count, 0, test::TNamePlace::Mixed, true});
        SCOPED_TRACE(set.Describe.substr(0, 200));
        SCOPED_TRACE(rows);
        QStringList names;
        for (int r = 0; r < rows; ++r)
          names << QString::fromStdString(set.Names[static_cast<size_t>(r % count)]);
        for (int width : {85, 140}) {
          const QStringList shown = ElideApart(fm, names, width);
          TTellingCache cache;
          QHash<QString, QString> read;
          QHash<QString, QString> nameOf;
          for (qsizetype i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(test::IsCutOf(shown[i], names[i])) << shown[i].toStdString();
            ASSERT_EQ(cache.Cut(fm, names, i, width), shown[i]) << i;
            ASSERT_EQ(read.value(names[i], shown[i]), shown[i]) << names[i].toStdString();
            read.insert(names[i], shown[i]);
            ASSERT_EQ(nameOf.value(shown[i], names[i]).toStdString(), names[i].toStdString())
                << shown[i].toStdString();
            nameOf.insert(shown[i], names[i]);
          }
        }
      }
}

TEST(NamesApart, TellingCharacters) {
  struct {
    QStringList names;
    std::vector<std::vector<int>> telling;
  } cases[] = {
      {{"abXcd", "abYcd"}, {{2}, {2}}},   {{"q_b1", "q_ab1"}, {{2}, {2}}},
      {{"x_total", "y_total"}, {{}, {}}},  // the first letters tell
      {{"ab", "abab"}, {{}, {2}}},         // "ab" shown whole beside "a...b"
      {{"same", "same"}, {{}, {}}},        // one name twice: nothing to tell apart
  };
  for (const auto& c : cases)
    EXPECT_EQ(TellingCharacters(c.names), c.telling) << c.names.join(' ').toStdString();
}

}  // namespace
}  // namespace common

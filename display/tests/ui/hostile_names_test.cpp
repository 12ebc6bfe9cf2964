// Files of names drawn from the hostile name sets (alike but for one letter
// at their start, in their middle or at their end; quotes, accented
// capitals, letters outside Latin), at the default size and at 800 x 650:
// the picker and the side list show every name apart from every other, a
// cut of it, whole as its tooltip, and read each column under its own name.
#include <QListWidget>
#include <QTest>

#include "hostile_names.h"
#include "main_window_fixture.h"
#include "name_rows.h"

namespace {

using common::test::CheckNameRows;

class HostileNamesTest : public MainWindowTest {
 protected:
  // A file of `count` names of the seed's set (no commas: the names line
  // has no quoting here).
  QStringList Write(uint64_t seed, int count, int letters) {
    const auto set =
        common::test::HostileNames(seed, {count, letters, common::test::TNamePlace::Mixed, false});
    describe = set.Describe;
    common::test::WriteHostileSampleFile(dir.File("hostile.sae"), set.Names, 20);
    QStringList names;
    for (const auto& n : set.Names) names << QString::fromStdString(n);
    return names;
  }
  std::string describe;
};

const QSize kHostileSizes[] = {QSize(), QSize(800, 650)};

TEST_F(HostileNamesTest, PickerAndSideListTellEveryNameApart) {
  for (uint64_t seed : common::test::HostileNameSeeds(2)) {
    // 30 names of 45 letters as a user's file, and a set of any length.
    for (int letters : {45, 0}) {
      const QStringList names = Write(seed, 30, letters);
      SCOPED_TRACE(describe);
      for (const QSize size : kHostileSizes) {
        SCOPED_TRACE(size.isValid() ? "800 x 650" : "default size");
        TFrmTesplore window;
        if (size.isValid()) window.resize(size);
        window.show();
        int asked = 0;
        services.answer = [&](QDialog& dialog) {
          CheckPickerRows(dialog, names);
          ++asked;
          return int(QDialog::Accepted);
        };
        window.LoadAndShowSampleFile(QString::fromStdString(dir.File("hostile.sae")));
        QApplication::processEvents();
        // More names than are shown at once: the picker asked.
        EXPECT_EQ(asked, 1);
        QListWidget& list = *window.m_lstRandVar;
        CheckNameRows(list, names);
        // Every column loaded under its own name.
        const fn::SampleData& samples = window.Document().Samples();
        ASSERT_EQ(samples.NumVariables(), static_cast<std::size_t>(names.size()));
        for (int k = 0; k < names.size(); ++k) {
          const fn::CTesploreVar& v = samples.GetVariable(static_cast<std::size_t>(k));
          EXPECT_EQ(QString::fromStdString(v.GetName()), names[k]);
          EXPECT_FLOAT_EQ(v.GetSamples()[3], static_cast<float>(common::test::HostileValue(k, 3)));
        }
      }
    }
  }
}

// The picker and the side list at the sizes where telling names apart
// changes its way (every pair up to 400 names, near neighbours beyond)
// and at 2000, with names alike but for a letter in their middle; the
// picker holds every name of the file, the side list those loaded.
TEST_F(HostileNamesTest, ListsOfEverySizeTellEveryNameApart) {
  for (uint64_t seed : common::test::HostileNameSeeds(1))
    for (const int count : {10, 400, 401, 2000}) {
      SCOPED_TRACE(count);
      const auto set =
          common::test::HostileNames(seed, {count, 45, common::test::TNamePlace::Middle, false});
      SCOPED_TRACE(set.Describe.substr(0, 300));
      common::test::WriteHostileSampleFile(dir.File("hostile.sae"), set.Names, 5);
      QStringList names;
      for (const auto& n : set.Names) names << QString::fromStdString(n);
      TFrmTesplore window;
      window.resize(800, 650);
      window.show();
      int asked = 0;
      services.answer = [&](QDialog& dialog) {
        ++asked;
        auto& picker = static_cast<TFrmTesploreRandVarPicker&>(dialog);
        picker.show();
        QApplication::processEvents();
        common::test::CheckRowsApart(*picker.m_lstViewRandVars, names);
        return int(QDialog::Accepted);
      };
      window.LoadAndShowSampleFile(QString::fromStdString(dir.File("hostile.sae")));
      QApplication::processEvents();
      // More names than a view loads: the picker asked.
      if (count > static_cast<int>(fn::MaxVariables)) {
        EXPECT_EQ(asked, 1);
      }
      // The side list holds the variables loaded (at most fn::MaxVariables).
      const fn::SampleData& samples = window.Document().Samples();
      ASSERT_EQ(samples.NumVariables(),
                std::min<std::size_t>(static_cast<std::size_t>(count), fn::MaxVariables));
      QStringList loaded;
      for (std::size_t k = 0; k < samples.NumVariables(); ++k)
        loaded << QString::fromStdString(samples.GetVariable(k).GetName());
      common::test::CheckRowsApart(*window.m_lstRandVar, loaded);
    }
}

}  // namespace

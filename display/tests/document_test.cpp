/*
 * Checks SampleDataView on files written with fixed random samples. It covers loading, showing
 * only the first shown samples, and the selection filter made from the shown variables' ranges. It
 * also covers moving variables, fitting and keeping the bounding boxes, zoom, the undo and redo
 * history with its cap and merge rule, colour steps, and view settings read from and written to an
 * INI file. Each test starts with the global UndoSize at its default. Errors are collected instead
 * of shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "doc/sample_data_view.h"
#include "sample_files.h"

namespace {

using testfiles::TempDir;

// Stores each error as caption|message|exception message, so a test can check the exact text.
struct CollectErrors : IDocumentErrors {
  void ShowException(const ut::String& caption, const ut::Exception& e,
                     const ut::String& message) override {
    texts.push_back(caption + "|" + message + "|" + e.message());
  }
  std::vector<std::string> texts;
};

// A comma-separated file: column c holds samples of a known shape, seed fixed.
std::string WriteSamples(const TempDir& dir, int columns, int samples, unsigned seed = 7) {
  // The fixed seed makes the samples, and every count taken from them, the same on each run.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::string> names;
  for (int c = 0; c < columns; ++c) names.push_back(std::string("v").append(std::to_string(c)));
  testfiles::Table rows(static_cast<std::size_t>(samples));
  for (auto& row : rows) {
    // Column c is 10 * c plus a uniform value in [0, 1), so columns never overlap. Column 2 is
    // exp(3u) in [1, e^3), a skewed column whose natural and log scales differ.
    for (int c = 0; c < columns; ++c)
      row.push_back(c == 2 ? std::exp(3 * u(gen)) : 10 * c + u(gen));
  }
  return dir.Write("s.sae", testfiles::SaeText(names, rows));
}

class Document : public ::testing::Test {
 protected:
  // UndoSize is global and some tests change it, so each test resets it to keep one test's history
  // rules out of the next.
  void SetUp() override { UndoSize = DefaultUndoSize; }
  std::unique_ptr<SampleDataView> Load(int columns, int samples) {
    // Every document of a test uses the same t.INI, so settings left by one document are read by
    // the next.
    auto doc = std::make_unique<SampleDataView>(dir.File("t.INI"), nullptr, &errors);
    EXPECT_TRUE(doc->LoadFile(WriteSamples(dir, columns, samples), fn::SampleFileSae));
    return doc;
  }
  TempDir dir;
  CollectErrors errors;
};

TEST_F(Document, LoadsAndShowsTheFirst200) {
  // 1000 samples are loaded, 200 of them shown: Filter() spans all loaded samples, while
  // CountSelected() counts only shown ones.
  auto doc = Load(4, 1000);
  EXPECT_EQ(doc->m_numVars, 4u);
  EXPECT_EQ(doc->CountVisible(), 4u);
  EXPECT_EQ(doc->m_numSamples, 200u);
  EXPECT_EQ(doc->Filter().size(), 1000u);
  EXPECT_EQ(doc->CountSelected(), 200);
  EXPECT_EQ(doc->m_scatterX, 0);
  EXPECT_EQ(doc->m_scatterY, 1);
  // After loading, each variable's ViewIndex equals its position in m_order.
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(doc->m_order[i]->ViewIndex, static_cast<int>(i));

  auto one = std::make_unique<SampleDataView>(dir.File("t.INI"), nullptr, &errors);
  // With a single variable both scatter axes fall on position 0; two samples are fewer than 200,
  // so all of them are shown.
  ASSERT_TRUE(one->LoadFile(dir.Write("one.sae", "a\n1\n2\n"), fn::SampleFileSae));
  EXPECT_EQ(one->m_scatterX, 0);
  EXPECT_EQ(one->m_scatterY, 0);
  EXPECT_EQ(one->m_numSamples, 2u);

  // A failed load returns false and reports exactly once. The text starts with "|", so the caption
  // is empty, and the message quotes the file name without its folder.
  EXPECT_FALSE(one->LoadFile(dir.File("missing.sae"), fn::SampleFileSae));
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_EQ(errors.texts[0].rfind("|Error reading sample file \"missing.sae\"|", 0), 0u);
}

// The filter is the AND over the shown variables of their range test on the
// scale in force; hidden variables do not filter.
TEST_F(Document, FilterIsTheAndOverShownVariables) {
  auto doc = Load(3, 2000);
  // Position 1 is then hidden, so its range must not change the filter in any case.
  doc->m_order[0]->Range.Combine(0.2f, 0.7f, fn::SelectReplace);
  doc->m_order[1]->Range.Combine(0.5f, 1.0f, fn::SelectReplace);
  doc->m_order[2]->Range.Combine(0.0f, 0.3f, fn::SelectReplace);
  doc->m_visible[1] = 0;
  struct Case {
    std::int32_t plot, scale, used;
  };
  // The cases pin down which value each plot tests against the range. Cobwebs with scale 0, 1 or 2
  // use the percentile rank, natural or log scale. Marginals use the percentile rank whatever the
  // scale. Density with scale 1 uses the natural scale.
  const Case cases[] = {{PlotCobwebs, 0, 0},   {PlotCobwebs, 1, 1},   {PlotCobwebs, 2, 2},
                        {PlotMarginals, 1, 0}, {PlotMarginals, 2, 0}, {PlotDensity, 1, 1}};
  for (const Case& c : cases) {
    doc->m_plotType = c.plot;
    doc->m_cobwebScale = c.scale;
    doc->UpdateFilter();
    int mismatches = 0, selected = 0;
    // The expected filter is rebuilt for all 2000 loaded samples, but only the first 200 count as
    // selected.
    for (std::size_t s = 0; s < 2000; ++s) {
      bool in = true;
      for (int k : {0, 2}) {
        const fn::CTesploreVar& v = *doc->m_order[static_cast<std::size_t>(k)];
        const float x = c.used == 0   ? v.PercentileRank(s)
                        : c.used == 1 ? v.NaturalScale(s)
                                      : v.LogScale(s);
        in = in && v.Range.Contains(x);
      }
      mismatches += in != doc->Filter()[s];
      selected += in && s < 200;
    }
    EXPECT_EQ(mismatches, 0) << c.plot << " " << c.scale;
    EXPECT_EQ(doc->CountSelected(), selected);
    // The bounds check that the ranges really cut some samples and not all, so a match cannot come
    // from a filter that passes or refuses everything.
    EXPECT_GT(selected, 0);
    EXPECT_LT(selected, 200);
  }
  // With no variable shown nothing filters, and after ResetRanges all 200 shown samples are
  // selected again.
  doc->m_visible.assign(3, 0);
  doc->UpdateFilter();
  EXPECT_EQ(doc->CountSelected(), 200);
  doc->m_visible.assign(3, 1);
  doc->ResetRanges();
  EXPECT_EQ(doc->CountSelected(), 200);
}

TEST_F(Document, CountsAndSavesOnlyTheShownSamples) {
  auto doc = Load(2, 16000);
  EXPECT_EQ(doc->Filter().size(), 16000u);
  doc->m_order[0]->Range.Combine(0.0f, 0.5f, fn::SelectReplace);
  doc->UpdateFilter();
  int expected = 0, loadedSelected = 0;
  for (std::size_t s = 0; s < 16000; ++s) {
    expected += s < 200 && doc->Filter()[s];
    loadedSelected += doc->Filter()[s];
  }
  EXPECT_EQ(doc->CountSelected(), expected);
  // More than 7000 of 16000 passing shows that the filter is built over all loaded samples, not
  // only the 200 shown.
  EXPECT_GT(loadedSelected, 7000);

  const std::string out = dir.File("sel.sam");
  // The count line written is the number of selected samples among the shown ones, preceded by CR
  // LF.
  ASSERT_TRUE(doc->SaveSelection(out));
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\r\n" + std::to_string(expected) + " ;* Number of samples per variable"),
            std::string::npos);
  // For example, 100 selected samples give 19 + 2 * 100 = 219 newlines.
  std::size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  // 14 remark lines, 2 count lines, 2 names, the count and 2 values per sample.
  EXPECT_EQ(lines, 19u + 2u * static_cast<std::size_t>(expected));
}

TEST_F(Document, NumberOfSamplesNeverExceedsTheLoadedOnes) {
  auto doc = Load(2, 500);
  // The shown count is clamped to the loaded count: 900 asks for more than 500 and gets 500, while
  // Filter() keeps all 500.
  doc->SetNumSamples(400);
  EXPECT_EQ(doc->m_numSamples, 400u);
  doc->SetNumSamples(900);  // more than the file holds
  EXPECT_EQ(doc->m_numSamples, 500u);
  EXPECT_EQ(doc->Filter().size(), 500u);

  // Without a file nothing is loaded, so nothing is shown.
  SampleDataView empty(dir.File("t.INI"), nullptr, &errors);
  // A document without a file has nothing loaded, so the clamp gives 0 and nothing is selected.
  empty.SetNumSamples(300);
  EXPECT_EQ(empty.m_numSamples, 0u);
  EXPECT_EQ(empty.CountSelected(), 0);
}

// The scatter axes are stored as positions, so a move must shift them to keep pointing at the same
// variables. The cases move an axis variable itself, move across both axes, and make a move onto
// its own position. The moves pile up, because the order is not reset between cases.
TEST_F(Document, MoveVariableKeepsTheScatterPair) {
  auto doc = Load(5, 50);
  struct Case {
    int from, to, x, y;
  };
  const Case cases[] = {{0, 3, 0, 3}, {3, 0, 3, 0}, {1, 4, 1, 4}, {4, 1, 1, 4},
                        {2, 2, 0, 1}, {2, 0, 0, 1}, {0, 2, 1, 0}};
  for (const Case& c : cases) {
    doc->m_scatterX = c.x;
    doc->m_scatterY = c.y;
    fn::CTesploreVar* x = doc->m_order[static_cast<std::size_t>(c.x)];
    fn::CTesploreVar* y = doc->m_order[static_cast<std::size_t>(c.y)];
    fn::CTesploreVar* moved = doc->m_order[static_cast<std::size_t>(c.from)];
    // The moved variable is hidden first, so the check can see its visibility go along with it to
    // the new position.
    doc->m_visible[static_cast<std::size_t>(c.from)] = 0;
    doc->MoveVariable(c.from, c.to);
    EXPECT_EQ(doc->m_order[static_cast<std::size_t>(c.to)], moved);
    EXPECT_EQ(doc->m_visible[static_cast<std::size_t>(c.to)], 0);
    EXPECT_EQ(doc->m_order[static_cast<std::size_t>(doc->m_scatterX)], x) << c.from << c.to;
    EXPECT_EQ(doc->m_order[static_cast<std::size_t>(doc->m_scatterY)], y) << c.from << c.to;
    // All variables are shown again before the next case, which takes its x and y anew from the
    // current order.
    doc->m_visible.assign(5, 1);
  }
}

TEST_F(Document, BoundingBoxFollowsThePlotTheFitAndTheSelection) {
  auto doc = Load(3, 400);
  doc->m_plotType = PlotDensity;
  // The estimators must be computed before any fit, since the expected boxes read their bounds and
  // densities.
  doc->UpdateEstimators(256);
  const fn::CTesploreVar& v1 = *doc->m_order[1];
  struct Case {
    std::int32_t plot, boxType, densityMode, selected;
    bool autoBox, force;
    TBox expected;
  };
  // The histogram height is taken over the 200 shown samples.
  const float top1 = v1.MaxBinHeight(200);
  const TBox manual{1, 2, 3, 4};
  // Box type 1 fits all variables, using m_minValue ... m_maxValue and the document's density
  // bounds. Box type 0 fits the selected variable. Density mode 1 sets the height to 0 ... 1. Box
  // type 2, or auto-fit off without force, keeps the box. Force fits even with auto-fit off.
  const Case cases[] = {
      {PlotDensity,
       1,
       0,
       0,
       true,
       false,
       {doc->m_minValue, doc->m_maxValue, doc->m_minDensity, doc->m_maxDensity}},
      {PlotDensity, 0, 0, 1, true, false, {v1.GetMin(), v1.GetMax(), v1.MinDensity, v1.MaxDensity}},
      {PlotHistogram, 0, 0, 1, true, false, {v1.GetMin(), v1.GetMax(), 0, top1}},
      {PlotDensity, 0, 1, 1, true, false, {v1.GetMin(), v1.GetMax(), 0, 1}},
      {PlotDensity, 2, 1, 1, true, false, manual},
      {PlotDensity, 1, 0, 1, false, false, manual},
      {PlotDensity, 0, 0, 1, false, true, {v1.GetMin(), v1.GetMax(), v1.MinDensity, v1.MaxDensity}},
      // Position 1 hidden: the search goes on cyclically to position 2, then 0.
      {PlotDensity,
       0,
       0,
       2,
       true,
       false,
       {doc->m_order[2]->GetMin(), doc->m_order[2]->GetMax(), doc->m_order[2]->MinDensity,
        doc->m_order[2]->MaxDensity}},
  };
  for (const Case& c : cases) {
    doc->m_plotType = c.plot;
    doc->m_boxType = c.boxType;
    doc->m_densityMode = c.densityMode;
    doc->m_selectedVar = c.selected;
    doc->m_autoBox = c.autoBox;
    // Each case starts from the manual box, so a box left unchanged shows as manual.
    doc->m_box = manual;
    doc->UpdateBoundingBox(c.force);
    EXPECT_EQ(doc->m_box, c.expected) << c.plot << c.boxType << c.densityMode << c.selected;
  }
}

TEST_F(Document, BoundingBoxWithoutShownVariablesWidthOrOfAScatter) {
  auto doc = Load(3, 400);
  doc->m_plotType = PlotDensity;
  doc->UpdateEstimators(256);
  const fn::CTesploreVar& v0 = *doc->m_order[0];
  const TBox manual{1, 2, 3, 4};
  doc->m_selectedVar = 2;
  doc->m_autoBox = true;
  // No shown variable: the search ends and the box stays.
  doc->m_visible.assign(3, 0);
  doc->m_box = manual;
  doc->m_boxType = 0;
  doc->m_densityMode = 0;
  doc->UpdateBoundingBox(true);
  EXPECT_EQ(doc->m_box, manual);

  // A box of no width is widened by half the value span, or by 1.
  doc->m_visible.assign(3, 1);
  doc->m_boxType = 2;
  // Worked case: values 2 ... 8 span 6, half of that is 3, so 5 ... 5 widens to 2 ... 8. With a
  // span of 0 the box widens by 1 to 4 ... 6.
  doc->m_box = TBox{5, 5, 0, 1};
  doc->m_minValue = 2;
  doc->m_maxValue = 8;
  doc->UpdateBoundingBox(true);
  EXPECT_EQ(doc->m_box, (TBox{2, 8, 0, 1}));
  doc->m_box = TBox{5, 5, 0, 1};
  doc->m_minValue = 5;
  doc->m_maxValue = 5;
  doc->UpdateBoundingBox(true);
  EXPECT_EQ(doc->m_box, (TBox{4, 6, 0, 1}));

  doc->m_plotType = PlotScatter;
  // For a scatter plot, m_scatterBox rather than m_box is fitted: x from the variable at
  // m_scatterX (position 2) and y from m_scatterY (position 0).
  doc->m_boxType = 1;
  doc->m_scatterX = 2;
  doc->m_scatterY = 0;
  doc->UpdateBoundingBox(false);
  EXPECT_EQ(doc->m_scatterBox,
            (TBox{doc->m_order[2]->GetMin(), doc->m_order[2]->GetMax(), v0.GetMin(), v0.GetMax()}));
}

// "Manual" is remembered but its bounds are not: on the next start, and for
// bounds left from another file, the plots take the fitted bounds instead of
// showing nothing; manual bounds over the file's values stay.
TEST_F(Document, ManualBoundsThatMissTheFileAreFitted) {
  {
    // The brace ends the first document. The second, reading the same t.INI, starts with manual
    // bounds and auto-fit off.
    auto first = Load(3, 400);
    first->m_boxType = BoxManual;
    first->m_autoBox = false;
  }
  auto doc = Load(3, 400);
  ASSERT_EQ(doc->m_boxType, BoxManual);
  ASSERT_FALSE(doc->m_autoBox);
  doc->m_plotType = PlotDensity;
  doc->UpdateEstimators(256);
  const TBox fitted{doc->m_minValue, doc->m_maxValue, doc->m_minDensity, doc->m_maxDensity};
  struct Case {
    std::int32_t plot;
    TBox box, expected;
  };
  const fn::CTesploreVar &x = *doc->m_order[0], &y = *doc->m_order[1];
  const TBox pair{x.GetMin(), x.GetMax(), y.GetMin(), y.GetMax()};
  // Column 0 lies in [0, 1) and column 1 in [10, 11). A box that misses the values, or has no
  // height, takes the fitted bounds, while 1 ... 2 by 0 ... 0.5 overlaps and stays. For a scatter
  // plot, y 30 ... 40 misses column 1 and takes the pair, while 10.5 ... 12 overlaps and stays.
  const Case cases[] = {
      {PlotDensity, doc->m_box, fitted},  // as the start leaves it
      {PlotDensity, TBox{100, 200, 0, 1}, fitted},
      {PlotDensity, TBox{1, 2, 0.5f, 0.5f}, fitted},
      {PlotDensity, TBox{1, 2, 0, 0.5f}, TBox{1, 2, 0, 0.5f}},
      {PlotScatter, TBox{0, 0, 0, 0}, pair},
      {PlotScatter, TBox{0.2f, 0.4f, 30, 40}, pair},
      {PlotScatter, TBox{0.2f, 0.4f, 10.5f, 12}, TBox{0.2f, 0.4f, 10.5f, 12}},
  };
  for (const Case& c : cases) {
    doc->m_plotType = c.plot;
    (c.plot == PlotScatter ? doc->m_scatterBox : doc->m_box) = c.box;
    // Both flags are set again in each case, because the check against the file's values only
    // applies while the flag marks bounds from before the file.
    doc->m_boxFromBefore = doc->m_scatterBoxFromBefore = true;  // as a file just opened
    doc->UpdateBoundingBox(false);
    EXPECT_EQ(c.plot == PlotScatter ? doc->m_scatterBox : doc->m_box, c.expected)
        << c.plot << " " << c.box.x0 << " " << c.box.y1;
    EXPECT_EQ(doc->m_boxType, BoxManual);
  }
  // Bounds set for the file opened, once it was shown, stay even outside its
  // values.
  doc->m_plotType = PlotDensity;
  // The last case fitted only the scatter box, so the flag for m_box is still set; this call uses
  // it up, and a later box far outside the values is kept.
  doc->UpdateBoundingBox(false);
  doc->m_box = TBox{100, 200, 0, 1};
  doc->UpdateBoundingBox(false);
  EXPECT_EQ(doc->m_box, (TBox{100, 200, 0, 1}));
}

TEST_F(Document, ZoomBoxTakesTheZoomedPartOfTheBox) {
  auto doc = Load(3, 400);
  // Zoom fractions map onto b as x = 10 + 10f and y = -1 + 4f. For example, x 0.1 ... 0.2 gives 11
  // ... 12 and y 0.5 ... 0.75 gives 1 ... 2.
  const TBox b{10, 20, -1, 3};
  struct Zoom {
    TBox zoom, expected;
  };
  const Zoom zooms[] = {{{0, 1, 0, 1}, b},
                        {{0.5f, 1, 0, 0.25f}, {15, 20, -1, 0}},
                        {{0.1f, 0.2f, 0.5f, 0.75f}, {11, 12, 1, 2}}};
  for (const Zoom& z : zooms) {
    doc->m_zoom = z.zoom;
    const TBox r = doc->ZoomBox(b);
    EXPECT_FLOAT_EQ(r.x0, z.expected.x0);
    EXPECT_FLOAT_EQ(r.x1, z.expected.x1);
    EXPECT_FLOAT_EQ(r.y0, z.expected.y0);
    EXPECT_FLOAT_EQ(r.y1, z.expected.y1);
  }
}

TEST_F(Document, UndoRedoRestoresEveryField) {
  auto doc = Load(4, 300);
  std::vector<fn::CTesploreVar*> order0 = doc->m_order;
  doc->m_order[1]->Range.Combine(0.1f, 0.4f, fn::SelectReplace);
  const fn::CVarRange range1 = doc->m_order[1]->Range;
  // The snapshot holds the loaded state plus the range 0.1 ... 0.4 on the variable at position 1.
  doc->PushView(ViewScalars | ViewOrder | ViewVisibility | ViewRanges);
  // Change everything.
  doc->MoveVariable(0, 3);
  doc->m_visible[0] = 0;
  doc->m_order[1]->Range.Combine(0.6f, 0.9f, fn::SelectReplace);
  doc->m_order[0]->Range.Combine(0.6f, 0.9f, fn::SelectReplace);
  doc->m_plotType = PlotHistogram;
  doc->m_box = TBox{1, 2, 3, 4};
  doc->m_zoom = TBox{0.1f, 0.2f, 0.3f, 0.4f};
  doc->m_smoothing = 3;
  doc->m_selectedVar = 2;
  const std::vector<fn::CTesploreVar*> order1 = doc->m_order;
  const std::vector<std::uint8_t> visible1 = doc->m_visible;

  EXPECT_TRUE(doc->CanUndo());
  // One undo brings back every field listed: the loaded order and visibility, cobwebs, full zoom,
  // smoothing 1 and variable 0.
  doc->StepView(true);
  EXPECT_EQ(doc->m_order, order0);
  EXPECT_EQ(doc->m_visible, std::vector<std::uint8_t>(4, 1));
  EXPECT_EQ(doc->m_plotType, PlotCobwebs);
  EXPECT_EQ(doc->m_zoom, (TBox{0, 1, 0, 1}));
  EXPECT_EQ(doc->m_smoothing, 1.0f);
  EXPECT_EQ(doc->m_selectedVar, 0);
  EXPECT_EQ(doc->m_order[1]->Range.GetIntervals(), range1.GetIntervals());
  // After undo, position 0 holds the first variable again, whose full single interval was saved in
  // the snapshot.
  EXPECT_EQ(doc->m_order[0]->Range.Count(), 1);
  EXPECT_EQ(doc->m_order[0]->Range.GetIntervals()[0], (fn::CVarRange::Interval{0, 1}));
  doc->StepView(true);  // at the oldest: nothing
  EXPECT_EQ(doc->m_order, order0);

  // Redo restores changes that were never pushed, so an undo must first keep the present state.
  // The variable moved to position 3 still has its untouched full range.
  doc->StepView(false);
  EXPECT_EQ(doc->m_order, order1);
  EXPECT_EQ(doc->m_visible, visible1);
  EXPECT_EQ(doc->m_plotType, PlotHistogram);
  EXPECT_EQ(doc->m_box, (TBox{1, 2, 3, 4}));
  EXPECT_EQ(doc->m_smoothing, 3.0f);
  EXPECT_EQ(doc->m_order[0]->Range.GetIntervals()[0], (fn::CVarRange::Interval{0.6f, 0.9f}));
  EXPECT_EQ(doc->m_order[3]->Range.GetIntervals()[0], (fn::CVarRange::Interval{0, 1}));
  EXPECT_FALSE(doc->CanRedo());
  doc->StepView(false);  // at the newest: nothing
  EXPECT_EQ(doc->m_plotType, PlotHistogram);
}

// Reordering without a snapshot (as resetting the variables does) must not give
// saved visibility or ranges to other variables on undo.
TEST_F(Document, SnapshotsFollowVariablesNotPositions) {
  auto doc = Load(3, 100);
  fn::CTesploreVar* a = doc->m_order[0];
  a->Range.Combine(0.2f, 0.3f, fn::SelectReplace);
  doc->m_visible[0] = 0;
  doc->PushView(ViewVisibility | ViewRanges);
  a->Range.Reset();
  doc->m_visible[0] = 1;
  doc->MoveVariable(0, 2);  // no snapshot
  doc->StepView(true);
  // Undo restores each variable's own saved state. Variable a is still at position 2, so its
  // hidden flag lands at position 2, and the variable now at position 0 keeps its full range.
  EXPECT_EQ(doc->m_order[2], a);
  EXPECT_EQ(doc->m_visible, (std::vector<std::uint8_t>{1, 1, 0}));
  EXPECT_EQ(a->Range.GetIntervals()[0], (fn::CVarRange::Interval{0.2f, 0.3f}));
  EXPECT_EQ(doc->m_order[0]->Range.GetIntervals()[0], (fn::CVarRange::Interval{0, 1}));
}

TEST_F(Document, HistoryRules) {
  auto doc = Load(2, 100);
  // Undo size 0: nothing pushed, the redo tail kept.
  doc->PushView(ViewScalars);
  doc->m_plotType = 1;
  doc->PushView(ViewScalars);
  doc->StepView(true);
  ASSERT_TRUE(doc->CanRedo());
  UndoSize = 0;
  doc->PushView(ViewScalars);
  EXPECT_TRUE(doc->CanRedo());
  EXPECT_EQ(doc->HistorySize(), 2u);
  UndoSize = DefaultUndoSize;
  doc->PushView(ViewScalars);  // the redo tail goes
  EXPECT_FALSE(doc->CanRedo());
  EXPECT_EQ(doc->HistorySize(), 2u);

  // The cap.
  UndoSize = 3;
  // With a cap of 3, six pushes keep only those with m_selectedVar 3, 4 and 5. Stepping back
  // through all three ends at 3 with no undo left.
  for (int i = 0; i < 6; ++i) {
    doc->m_selectedVar = i;
    doc->PushView(ViewScalars);
  }
  EXPECT_EQ(doc->HistorySize(), 3u);
  doc->StepView(true);
  doc->StepView(true);
  doc->StepView(true);
  EXPECT_EQ(doc->m_selectedVar, 3);
  EXPECT_FALSE(doc->CanUndo());
}

TEST_F(Document, MergeRule) {
  struct Case {
    const char* what;
    void (*change)(SampleDataView&);
    std::uint32_t firstFlags;
    bool merged;
  };
  // A merging push folds into the newest snapshot only if that snapshot holds just scalars and at
  // most one of these changed: the sample count, the smoothing, or a single zoom value. A change
  // of plot type, box, scatter box or selected variable, or any two changes, adds a new snapshot.
  const Case cases[] = {
      {"samples only", [](SampleDataView& d) { d.m_numSamples = 150; }, ViewScalars, true},
      {"smoothing only", [](SampleDataView& d) { d.m_smoothing = 2; }, ViewScalars, true},
      {"one zoom value", [](SampleDataView& d) { d.m_zoom.x1 = 0.5f; }, ViewScalars, true},
      {"nothing", [](SampleDataView&) {}, ViewScalars, true},
      {"samples and smoothing",
       [](SampleDataView& d) {
         d.m_numSamples = 150;
         d.m_smoothing = 2;
       },
       ViewScalars, false},
      {"two zoom values",
       [](SampleDataView& d) {
         d.m_zoom.x1 = 0.5f;
         d.m_zoom.y0 = 0.1f;
       },
       ViewScalars, false},
      {"zoom and samples",
       [](SampleDataView& d) {
         d.m_zoom.x1 = 0.5f;
         d.m_numSamples = 150;
       },
       ViewScalars, false},
      {"plot type", [](SampleDataView& d) { d.m_plotType = 3; }, ViewScalars, false},
      {"box", [](SampleDataView& d) { d.m_box.x0 = 3; }, ViewScalars, false},
      {"scatter box", [](SampleDataView& d) { d.m_scatterBox.y1 = 3; }, ViewScalars, false},
      {"selected variable", [](SampleDataView& d) { d.m_selectedVar = 1; }, ViewScalars, false},
      {"newest holds the order", [](SampleDataView& d) { d.m_numSamples = 150; }, ViewOrder, false},
      {"newest holds visibility", [](SampleDataView& d) { d.m_numSamples = 150; }, ViewVisibility,
       false},
      {"newest holds ranges", [](SampleDataView& d) { d.m_numSamples = 150; }, ViewRanges, false},
  };
  for (const Case& c : cases) {
    auto doc = Load(2, 300);
    doc->PushView(c.firstFlags);
    c.change(*doc);
    doc->PushView(ViewScalars | ViewMerge);
    EXPECT_EQ(doc->HistorySize(), c.merged ? 1u : 2u) << c.what;
  }
  // A run of slider moves leaves one step back to the state before the run.
  auto doc = Load(2, 300);
  // Each push comes before its change, so the one merged snapshot still holds the 200 shown before
  // the run.
  for (std::uint32_t n : {210u, 220u, 230u}) {
    doc->PushView(ViewScalars | ViewMerge);
    doc->SetNumSamples(n);
  }
  EXPECT_EQ(doc->HistorySize(), 1u);
  doc->StepView(true);
  EXPECT_EQ(doc->m_numSamples, 200u);
}

TEST_F(Document, ColourSnapshotExchangesOnlyColours) {
  auto doc = Load(2, 100);
  TColorRecord live = ColorPreset(PresetDefaultColor);
  // The document must be given the live record before a colour step. Undo and redo then swap only
  // the record's contents and leave the plot type as it is.
  doc->SetColours(&live);
  doc->PushView(ViewColours, std::make_unique<TColorRecord>(live));
  live = ColorPreset(PresetDefaultGrayscale);
  doc->m_plotType = PlotDensity;  // not part of a colour step
  doc->StepView(true);
  EXPECT_EQ(live, ColorPreset(PresetDefaultColor));
  EXPECT_EQ(doc->m_plotType, PlotDensity);
  doc->StepView(false);
  EXPECT_EQ(live, ColorPreset(PresetDefaultGrayscale));
  EXPECT_EQ(doc->m_plotType, PlotDensity);
}

TEST_F(Document, ViewSettingsAreReadCheckedAndWritten) {
  const std::string ini =
      dir.Write("v.INI",
                "[View]\r\nPlotType=7\r\nCobwebScale=2\r\nAutoBBox=0\r\nBBoxType=0\r\n"
                "DensityMode=1\r\nCrossDensity=1\r\n[Interface]\r\nUndoSize=101\r\n");
  {
    // Values are checked as they are read: PlotType 7 comes out as 0, BBoxType 0 as 1 and UndoSize
    // 101 as 13, while the other values are kept.
    SampleDataView doc(ini, nullptr, &errors);
    EXPECT_EQ(doc.m_plotType, 0);
    EXPECT_EQ(doc.m_cobwebScale, 2);
    EXPECT_FALSE(doc.m_autoBox);
    EXPECT_EQ(doc.m_boxType, 1);
    EXPECT_EQ(doc.m_densityMode, 1);
    EXPECT_EQ(doc.m_crossDensity, 1u);
    EXPECT_EQ(UndoSize, 13);
    doc.m_plotType = PlotHistogram;
    // The changes are written out when doc is destroyed at the brace, and the next document reads
    // them back.
    UndoSize = 40;
  }
  SampleDataView again(ini, nullptr, &errors);
  EXPECT_EQ(again.m_plotType, PlotHistogram);
  EXPECT_EQ(UndoSize, 40);
}

}  // namespace

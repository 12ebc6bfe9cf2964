/*
 * Holds the view state over a loaded sample set: which variables are shown and in what order, a
 * pass flag per sample derived from the shown variables' ranges, the plot bounding boxes and zoom,
 * and an undo history of snapshots. m_order and m_visible are parallel by display position, while
 * each variable's ViewIndex is its index in the file; snapshots store visibility and ranges by
 * that file index so they survive reordering. A typical path is LoadFile, which sets order and
 * visibility and calls UpdateFilter, then UpdateEstimators, UpdateExtents and UpdateBoundingBox.
 * View settings are read from the settings file on construction and written back on destruction.
 */
#include "doc/sample_data_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "doc/settings.h"
#include "ut/file.h"

// Read from the settings in each constructor and written back in each destructor; PushView stores
// nothing while it is zero or less and drops the oldest entries above it.
std::int32_t UndoSize = DefaultUndoSize;

namespace {

// The largest finite float, used as the starting extreme so that the first shown variable replaces
// every minimum and maximum.
constexpr float kFloatMax = 3.4028235e38f;

}  // namespace

// Picks nothing and returns false, whatever it is given.
bool RandVarPickerUI::PickVariables(const std::vector<std::unique_ptr<fn::CTesploreVar>>&,
                                    std::uint32_t, ut::SizeTSet&) {
  return false;
}

// An empty path selects SettingsFilePath(), and a null picker selects a new RandVarPickerUI.
SampleDataView::SampleDataView(std::string settingsPath, fn::RandVarPicker* picker,
                               IDocumentErrors* errors)
    : m_settingsPath(settingsPath.empty() ? SettingsFilePath() : std::move(settingsPath)),
      m_errors(errors),
      m_historyPos(m_history.end()),
      m_samples(picker ? picker : new RandVarPickerUI) {
  const TViewSettings s = ReadViewSettings(m_settingsPath);
  m_plotType = s.PlotType;
  m_cobwebScale = s.CobwebScale;
  m_autoBox = s.AutoBBox;
  m_boxType = s.BBoxType;
  m_densityMode = s.DensityMode;
  // The setting is a bool, while the view keeps 1 or 0.
  m_crossDensity = s.CrossDensity ? 1 : 0;
  UndoSize = s.UndoSize;
  ResetView();
}

SampleDataView::~SampleDataView() {
  TViewSettings s;
  s.PlotType = m_plotType;
  s.CobwebScale = m_cobwebScale;
  s.AutoBBox = m_autoBox;
  s.BBoxType = m_boxType;
  s.DensityMode = m_densityMode;
  s.CrossDensity = m_crossDensity != 0;
  s.UndoSize = UndoSize;
  // Written to the same path the constructor read, so the next view starts with these settings.
  WriteViewSettings(m_settingsPath, s);
  m_history.clear();
  SetNumVariables(0);
}

void SampleDataView::ShowError(const ut::Exception& e, const ut::String& message) {
  if (m_errors) {
    m_errors->ShowException(ut::String(), e, message);
  } else {
    // With no error interface the message and the exception text go to stderr, one line each.
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), e.message().c_str());
  }
}

void SampleDataView::ResetView() {
  m_visible.clear();
  m_order.clear();
  m_selectedVar = 0;
  m_numSamples = fn::InitialSamples;
  m_filter.clear();
  m_smoothing = 1.0f;
  m_zoom = TBox{0, 1, 0, 1};
  m_numVars = 0;
  m_scatterX = m_scatterY = 0;
  m_history.clear();
  // Set again after the clear so that it names the end of the now empty history.
  m_historyPos = m_history.end();
  DropScaledValues();
}

void SampleDataView::Clear() {
  ResetView();
  m_samples.Clear();
}

// Only empties the cached tables; ScaledValues refills an entry when its length differs from the
// variable's sample count.
void SampleDataView::DropScaledValues() {
  for (auto& s : m_scaled) s.clear();
}

bool SampleDataView::LoadFile(const ut::String& path, fn::SampleFileType type) {
  // These flags let the next UpdateBoundingBox replace manual bounds that miss the new file's
  // values; see the comment in that method.
  m_boxFromBefore = m_scatterBoxFromBefore = true;
  m_extentsBuilt = false;
  try {
    m_samples.SetFile(path, type);
    DropScaledValues();
    ResizeFilter(m_samples.GetNumSamples());
    SetNumVariables(m_samples.NumVariables());
    // Shows every variable in file order, with ViewIndex equal to the file index, the rule that
    // Snapshot and ExchangeWith rely on.
    for (std::uint32_t i = 0; i < m_numVars; ++i) {
      fn::CTesploreVar& v = m_samples.GetVariable(i);
      m_order[i] = &v;
      m_visible[i] = 1;
      v.ViewIndex = static_cast<std::int32_t>(i);
    }
    UpdateFilter();
    return true;
  } catch (const ut::Exception& e) {
    ShowError(e, "Error reading sample file \"" + ut::file_name(path, true) + "\"");
    return false;
  }
}

void SampleDataView::ResizeFilter(std::uint32_t n) {
  // Lowers the number of samples used to the new count and sets every sample passing before
  // UpdateFilter recomputes the flags.
  if (n < m_numSamples) m_numSamples = n;
  m_filter.assign(n, true);
  UpdateFilter();
}

void SampleDataView::SetNumVariables(std::uint32_t n) {
  m_visible.clear();
  m_numVars = n;
  if (n > 0) {
    // Positions start null and hidden and are filled by the caller; the scatter plot shows
    // variables 0 and 1, or 0 on both axes when there is only one.
    m_order.assign(n, nullptr);
    m_visible.assign(n, 0);
    m_scatterX = 0;
    m_scatterY = n == 1 ? 0 : 1;
  } else {
    m_order.clear();
  }
}

void SampleDataView::SetNumSamples(std::uint32_t n) {
  m_numSamples = n;
  ReleaseStatistics();
  const std::uint32_t loaded = m_samples.GetNumSamples();
  try {
    // A failure is reported, not thrown; the code below then works from the count actually loaded.
    m_samples.UpdateNumSamples(n);
  } catch (const ut::Exception& e) {
    ShowError(e, "Error updating the number of samples from file \"" +
                     ut::file_name(m_samples.GetFileName(), true) + "\"");
  }
  if (m_samples.GetNumSamples() != loaded) DropScaledValues();
  // Never more than are loaded, also when loading more failed.
  const std::uint32_t now = m_samples.NumVariables() > 0 ? m_samples.GetNumSamples() : 0;
  // New flags are false until the next UpdateFilter; asking for 500 with 300 loaded leaves
  // m_numSamples at 300, and with no variables it is 0.
  m_filter.resize(now, false);
  m_numSamples = std::min(m_numSamples, now);
}

bool SampleDataView::SaveSelection(const ut::String& path) {
  try {
    // Saves from the first m_numSamples samples those whose filter flag is set, together with
    // their count.
    return m_samples.SaveSelSamples(path, m_numSamples, CountSelected(), m_filter);
  } catch (const ut::Exception& e) {
    ShowError(e, "Error saving selected samples to file \"" + ut::file_name(path, true) + "\"");
    return false;
  }
}

std::uint32_t SampleDataView::CountVisible() const {
  // Counts only entries equal to 1.
  return static_cast<std::uint32_t>(std::count(m_visible.begin(), m_visible.end(), 1));
}

// Gives the position of the k-th shown variable, counting from 0: with visibility {1,0,1,1}, k = 1
// gives 2; -1 when fewer than k + 1 are shown.
int SampleDataView::VisibleIndex(std::uint32_t k) const {
  for (std::size_t i = 0; i < m_visible.size(); ++i) {
    if (m_visible[i] == 1 && k-- == 0) return static_cast<int>(i);
  }
  return -1;
}

fn::CTesploreVar& SampleDataView::VisibleVariable(std::uint32_t k) const {
  const int i = VisibleIndex(k);
  if (i < 0)
    throw ut::Exception("No shown variable " + ut::int_to_string(k) + ".",
                        "SampleDataView::VisibleVariable");
  return *m_order[static_cast<std::size_t>(i)];
}

// Moves the variable at from to to and shifts those between one step back toward from: from 1 to 3
// turns A B C D into A C D B. Out-of-range or equal positions do nothing.
void SampleDataView::MoveVariable(int from, int to) {
  const int n = static_cast<int>(m_order.size());
  if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
  auto rotate = [&](auto& v) {
    auto f = v.begin() + from, t = v.begin() + to;
    if (from < to)
      std::rotate(f, f + 1, t + 1);
    else
      std::rotate(t, f, f + 1);
  };
  // Both parallel vectors turn the same way, so each variable keeps its own visibility.
  rotate(m_order);
  rotate(m_visible);
  // The scatter axes keep their variables; the variable at to moves too.
  auto follow = [&](std::int32_t& p) {
    if (p == from)
      p = to;
    else if (from < to && p > from && p <= to)
      --p;
    else if (to < from && p >= to && p < from)
      ++p;
  };
  // With the move above, a scatter axis on C at 2 becomes 1 and still shows C.
  follow(m_scatterX);
  follow(m_scatterY);
}

void SampleDataView::ResetRanges() {
  for (fn::CTesploreVar* v : m_order) {
    // Null positions left by SetNumVariables are skipped.
    if (v) v->Range.Reset();
  }
  UpdateFilter();
}

const std::vector<float>& SampleDataView::ScaledValues(const fn::CTesploreVar& v,
                                                       std::int32_t scale) const {
  // One cache per scale, indexed by ViewIndex and grown to at least m_numVars entries; a negative
  // ViewIndex uses entry 0.
  auto& table = m_scaled[std::clamp(scale, 0, 2)];
  const std::size_t index = static_cast<std::size_t>(std::max(v.ViewIndex, 0));
  if (table.size() <= index) table.resize(std::max<std::size_t>(index + 1, m_numVars));
  std::vector<float>& values = table[index];
  const std::size_t n = v.GetSamples().size();
  // Computed once per variable and scale, and again only after DropScaledValues or when the sample
  // count changes.
  if (values.size() != n) {
    values.resize(n);
    for (std::size_t s = 0; s < n; ++s) {
      values[s] = scale == ScalePercentiles ? v.PercentileRank(s)
                  : scale == ScaleNatural   ? v.NaturalScale(s)
                                            : v.LogScale(s);
    }
  }
  return values;
}

void SampleDataView::UpdateFilter() {
  // All samples pass when there is no first variable or it has no samples.
  m_filter.assign(m_filter.size(), true);
  if (m_order.empty() || !m_order[0] || !m_order[0]->HasSamples()) return;
  // Marginal plots filter on percentile ranks whatever cobweb scale is set.
  const std::int32_t scale = (m_cobwebScale == ScalePercentiles || m_plotType == PlotMarginals)
                                 ? ScalePercentiles
                                 : m_cobwebScale;
  std::vector<std::uint8_t> pass(m_filter.size(), 1);
  for (std::size_t i = 0; i < m_order.size(); ++i) {
    fn::CTesploreVar& v = *m_order[i];
    // Estimators of every variable are released, including hidden ones, which do not take part in
    // the filter.
    v.ReleaseEstimators();
    if (m_visible[i] != 1) continue;
    const std::vector<float>& values = ScaledValues(v, scale);
    const fn::CVarRange& range = *v.ActiveRange;
    const std::size_t n = std::min(values.size(), pass.size());
    for (std::size_t s = 0; s < n; ++s) {
      // A sample passes only if it lies in the active range of each shown variable; samples beyond
      // a variable's value count are not tested against it.
      if (pass[s] && !range.Contains(values[s])) pass[s] = 0;
    }
  }
  for (std::size_t s = 0; s < pass.size(); ++s) m_filter[s] = pass[s] != 0;
}

std::int32_t SampleDataView::CountSelected() const {
  // Only the first m_numSamples flags count, which is also the count SaveSelection passes.
  const std::size_t n = std::min<std::size_t>(m_numSamples, m_filter.size());
  return static_cast<std::int32_t>(
      std::count(m_filter.begin(), m_filter.begin() + static_cast<std::ptrdiff_t>(n), true));
}

void SampleDataView::ReleaseStatistics() {
  for (std::uint32_t i = 0; i < m_samples.NumVariables(); ++i)
    m_samples.GetVariable(i).ReleaseEstimators();
}

void SampleDataView::UpdateEstimators(std::int32_t size) {
  const bool lines = m_plotType == PlotCobwebs || m_plotType == PlotMarginals;
  // Cobweb and marginal plots build from the samples that pass the filter; the other plots build
  // from the first m_numSamples.
  const std::int32_t count = lines ? CountSelected() : static_cast<std::int32_t>(m_numSamples);
  const std::size_t n = m_order.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (m_visible[i] != 1) continue;
    std::size_t partner = i;
    // In a cobweb each shown variable is paired with the next shown one to its right; the last
    // shown one is paired with itself.
    if (m_plotType == PlotCobwebs) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (m_visible[j] == 1) {
          partner = j;
          break;
        }
      }
    }
    fn::CTesploreVar& v = *m_order[i];
    v.BuildDataset(count, m_plotType, m_filter, *m_order[partner], m_cobwebScale);
    v.BuildEstimators(size, m_smoothing);
  }
  // Extents are updated only after every shown variable's estimators are built, since they read
  // their densities and bins.
  UpdateExtents();
}

void SampleDataView::UpdateExtents() {
  m_extentsBuilt = true;
  // With no variable shown these extremes stay, so minima exceed maxima.
  m_maxDensity = -kFloatMax;
  m_minDensity = kFloatMax;
  m_maxBinHeight = -kFloatMax;
  m_maxValue = -kFloatMax;
  m_minValue = kFloatMax;
  for (std::size_t i = 0; i < m_order.size(); ++i) {
    if (m_visible[i] != 1) continue;
    const fn::CTesploreVar& v = *m_order[i];
    m_maxDensity = std::max(m_maxDensity, v.MaxDensity);
    m_minDensity = std::min(m_minDensity, v.MinDensity);
    // Bin height comes only from variables that have bins.
    if (v.Bins) m_maxBinHeight = std::max(m_maxBinHeight, v.MaxBinHeight(m_numSamples));
    m_maxValue = std::max(m_maxValue, v.GetMax());
    m_minValue = std::min(m_minValue, v.GetMin());
  }
}

namespace {

// Whether [lo, hi] is an interval (of some width unless point is true) that
// shares some of [min, max].
bool Covers(float lo, float hi, float min, float max, bool point = false) {
  // Example: Covers(0, 1, 0.5, 2) is true; Covers(3, 3, 0, 5) is true only with point set.
  return std::isfinite(lo) && std::isfinite(hi) && (lo < hi || (point && lo == hi)) && lo <= max &&
         hi >= min;
}

}  // namespace

bool SampleDataView::ManualBoxFits() const {
  // Non-manual boxes and empty sets always fit; scatter axes out of range also count as fitting.
  if (m_boxType != BoxManual || m_numVars == 0) return true;
  if (m_plotType == PlotScatter) {
    const auto n = static_cast<std::int32_t>(m_order.size());
    if (m_scatterX < 0 || m_scatterX >= n || m_scatterY < 0 || m_scatterY >= n) return true;
    const fn::CTesploreVar& x = *m_order[static_cast<std::size_t>(m_scatterX)];
    const fn::CTesploreVar& y = *m_order[static_cast<std::size_t>(m_scatterY)];
    const TBox& b = m_scatterBox;
    return Covers(b.x0, b.x1, x.GetMin(), x.GetMax()) && Covers(b.y0, b.y1, y.GetMin(), y.GetMax());
  }
  const TBox& b = m_box;
  // A box of no width is widened below.
  return Covers(b.x0, b.x1, m_minValue, m_maxValue, true) && std::isfinite(b.y0) &&
         std::isfinite(b.y1) && b.y0 < b.y1;
}

void SampleDataView::UpdateBoundingBox(bool force) {
  // Manual bounds kept from before the file was opened (or none yet) that
  // miss its values would show empty plots: those take the fitted bounds.
  // Bounds set for this file stay, even outside its values.
  const bool scatter = m_plotType == PlotScatter;
  // A reference, so the flag of the plot type in use is the one cleared below.
  bool& before = scatter ? m_scatterBoxFromBefore : m_boxFromBefore;
  const bool refit = before && !ManualBoxFits();
  // The value range is known once the statistics were built.
  if (scatter || m_extentsBuilt) before = false;
  if (!m_autoBox && !force && !refit) return;
  // A refit takes the bounds of the shown variables even when the box type is manual.
  const std::int32_t kind = refit ? BoxVisibleVariables : m_boxType;
  if (m_plotType == PlotScatter) {
    const auto n = static_cast<std::int32_t>(m_order.size());
    // For the scatter plot only these two box types change the box; it spans the min and max of
    // the two axis variables.
    if (m_numVars > 0 && (kind == BoxSelectedVariable || kind == BoxVisibleVariables) &&
        m_scatterX >= 0 && m_scatterX < n && m_scatterY >= 0 && m_scatterY < n) {
      const fn::CTesploreVar& x = *m_order[static_cast<std::size_t>(m_scatterX)];
      const fn::CTesploreVar& y = *m_order[static_cast<std::size_t>(m_scatterY)];
      m_scatterBox = TBox{x.GetMin(), x.GetMax(), y.GetMin(), y.GetMax()};
    }
    return;
  }
  const bool density = m_plotType == PlotDensity;
  if (m_numVars > 0) {
    if (kind == BoxSelectedVariable) {
      // The first shown position at or after the selected one, cyclically; with
      // none shown the box stays.
      const std::size_t n = m_order.size();
      const std::size_t start = static_cast<std::size_t>(
          std::clamp<std::int32_t>(m_selectedVar, 0, static_cast<std::int32_t>(n) - 1));
      // Example: with visibility {1,0,0,1} and the selected variable at 2, position 2 is hidden,
      // so the variable at 3 gives the box.
      for (std::size_t step = 0; step < n; ++step) {
        const std::size_t i = (start + step) % n;
        if (m_visible[i] != 1) continue;
        const fn::CTesploreVar& v = *m_order[i];
        m_box.x0 = v.GetMin();
        m_box.x1 = v.GetMax();
        m_box.y0 = density ? v.MinDensity : 0.0f;
        m_box.y1 = density ? v.MaxDensity : v.MaxBinHeight(m_numSamples);
        break;
      }
    } else if (kind == BoxVisibleVariables) {
      m_box.x0 = m_minValue;
      m_box.x1 = m_maxValue;
      m_box.y0 = density ? m_minDensity : 0.0f;
      m_box.y1 = density ? m_maxDensity : m_maxBinHeight;
    }
  }
  // Cumulative densities run from 0 to 1, so the y range is fixed unless the box is manual.
  if (m_densityMode == DensityCumulative && kind != BoxManual) {
    m_box.y0 = 0.0f;
    m_box.y1 = 1.0f;
  }
  // A zero-width x range is widened by half the value range each way: values from 2 to 6 and x0 =
  // x1 = 4 give 2 to 6; with no spread it is widened by 1.
  if (m_box.x0 == m_box.x1) {
    float d = (m_maxValue - m_minValue) / 2.0f;
    if (m_maxValue - m_minValue == 0.0f) d = 1.0f;
    m_box.x0 -= d;
    m_box.x1 += d;
  }
}

TBox SampleDataView::ZoomBox(const TBox& b) const {
  const float w = b.x1 - b.x0, h = b.y1 - b.y0;
  return TBox{b.x0 + w * m_zoom.x0, b.x0 + w * m_zoom.x1, b.y0 + h * m_zoom.y0,
              b.y0 + h * m_zoom.y1};
}

// Takes the file index, as ViewIndex holds it; null when out of range.
fn::CTesploreVar* SampleDataView::VariableByIndex(std::int32_t viewIndex) {
  if (viewIndex < 0 || static_cast<std::uint32_t>(viewIndex) >= m_samples.NumVariables())
    return nullptr;
  return &m_samples.GetVariable(static_cast<std::size_t>(viewIndex));
}

// Scalar settings are always saved; order, visibility and ranges only under their flags, so
// entries stay small for plain changes.
std::unique_ptr<CTesploreStaticView> SampleDataView::Snapshot(std::uint32_t flags) const {
  auto e = std::make_unique<CTesploreStaticView>();
  e->m_selectedVar = m_selectedVar;
  e->m_numSamples = m_numSamples;
  e->m_scatterX = m_scatterX;
  e->m_scatterY = m_scatterY;
  e->m_box = m_box;
  e->m_scatterBox = m_scatterBox;
  e->m_zoom = m_zoom;
  e->m_boxType = m_boxType;
  e->m_autoBox = m_autoBox;
  e->m_smoothing = m_smoothing;
  e->m_plotType = m_plotType;
  e->m_cobwebScale = m_cobwebScale;
  e->m_crossDensity = m_crossDensity;
  e->m_densityMode = m_densityMode;
  if (flags & ViewOrder) {
    e->m_order = m_order;
    e->m_hasOrder = true;
  }
  // Visibility and ranges are kept by variable, so that an undo after the
  // order changed without a snapshot still gives them to the right variables.
  if (flags & ViewVisibility) {
    e->m_visible.assign(m_samples.NumVariables(), 0);
    for (std::size_t k = 0; k < m_order.size(); ++k) {
      const auto j = static_cast<std::size_t>(m_order[k]->ViewIndex);
      if (j < e->m_visible.size()) e->m_visible[j] = m_visible[k];
    }
    e->m_hasVisible = true;
  }
  if (flags & ViewRanges) {
    e->m_savedRanges = std::make_unique<std::vector<fn::CVarRange>>();
    for (std::uint32_t j = 0; j < m_samples.NumVariables(); ++j) {
      // Ranges are saved for every loaded variable in file order, shown or not.
      e->m_savedRanges->push_back(m_samples.GetVariable(j).Range);
    }
  }
  return e;
}

// An entry merges only when it holds no order, visibility, ranges or colours and differs from the
// current state in at most one of sample count, a single zoom edge or smoothing: dragging one zoom
// edge keeps one entry, while moving two edges at once does not.
bool SampleDataView::MergesWith(const CTesploreStaticView& e) const {
  // A colour entry is not merged into either: its undo gives back only colours.
  if (e.m_hasOrder || e.m_hasVisible || e.m_savedRanges || e.m_savedColours) return false;
  if (e.m_selectedVar != m_selectedVar || e.m_boxType != m_boxType || e.m_autoBox != m_autoBox ||
      e.m_plotType != m_plotType || e.m_cobwebScale != m_cobwebScale ||
      e.m_densityMode != m_densityMode) {
    return false;
  }
  if (!(e.m_box == m_box) || !(e.m_scatterBox == m_scatterBox)) return false;
  const int zoomChanges = (e.m_zoom.x0 != m_zoom.x0) + (e.m_zoom.x1 != m_zoom.x1) +
                          (e.m_zoom.y0 != m_zoom.y0) + (e.m_zoom.y1 != m_zoom.y1);
  if (zoomChanges > 1) return false;
  const int changes =
      (e.m_numSamples != m_numSamples) + (zoomChanges != 0) + (e.m_smoothing != m_smoothing);
  return changes <= 1;
}

void SampleDataView::PushView(std::uint32_t flags, std::unique_ptr<TColorRecord> colours) {
  if (UndoSize <= 0) return;
  // Entries after the current position are redo steps and are discarded when a new state is
  // pushed.
  m_history.erase(m_historyPos, m_history.end());
  m_historyPos = m_history.end();
  // On merge the older entry stays, so one undo returns to the state before the whole series.
  if ((flags & ViewMerge) && !m_history.empty() && MergesWith(*m_history.back())) return;
  auto e = Snapshot(flags);
  if (flags & ViewColours) e->m_savedColours = std::move(colours);
  m_history.push_back(std::move(e));
  while (m_history.size() > static_cast<std::size_t>(UndoSize)) m_history.pop_front();
  m_historyPos = m_history.end();
}

// Swaps rather than copies, so the entry afterwards holds the state it replaced and the same entry
// serves both undo and redo.
void SampleDataView::ExchangeWith(CTesploreStaticView& e) {
  std::vector<std::uint8_t> liveByVariable;
  if (e.m_hasVisible) {
    // Current visibility is collected by variable before the order may change, because m_visible
    // is indexed by the current positions.
    liveByVariable.assign(e.m_visible.size(), 0);
    for (std::size_t k = 0; k < m_order.size(); ++k) {
      const auto j = static_cast<std::size_t>(m_order[k]->ViewIndex);
      if (j < liveByVariable.size()) liveByVariable[j] = m_visible[k];
    }
  }
  SwapScalars(e);
  if (e.m_hasOrder) std::swap(m_order, e.m_order);
  if (e.m_hasVisible) {
    for (std::size_t k = 0; k < m_order.size(); ++k) {
      const auto j = static_cast<std::size_t>(m_order[k]->ViewIndex);
      // Each position takes the saved flag of its variable; variables the entry does not cover
      // keep theirs.
      m_visible[k] = j < e.m_visible.size() ? e.m_visible[j] : m_visible[k];
    }
    e.m_visible = std::move(liveByVariable);
  }
  if (e.m_savedRanges) {
    auto& saved = *e.m_savedRanges;
    for (std::size_t j = 0; j < saved.size(); ++j) {
      if (fn::CTesploreVar* v = VariableByIndex(static_cast<std::int32_t>(j)))
        std::swap(v->Range, saved[j]);
    }
  }
}

// Undo steps back and then swaps; redo swaps at the current position and then steps forward. With
// entries A and B and the position at the end, undo swaps with B, and redo swaps with B again and
// returns to the end.
void SampleDataView::StepView(bool undo) {
  if (undo ? m_historyPos == m_history.begin() : m_historyPos == m_history.end()) return;
  if (undo) --m_historyPos;
  CTesploreStaticView& e = **m_historyPos;
  // A colour entry exchanges only the colour record, leaving the view state as it is.
  if (e.m_savedColours) {
    std::swap(*e.m_savedColours, *m_colours);
  } else {
    ExchangeWith(e);
  }
  if (!undo) ++m_historyPos;
}

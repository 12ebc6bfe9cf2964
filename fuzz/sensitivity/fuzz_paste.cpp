// Text pasted into the result grid (TNiceGridCore::PasteText): the input's
// first bytes shape the grid (columns, rows, a hidden column, the current
// cell and the selected block), the rest is the clipboard text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nice_grid_core.h"
#include "quiet_hosts.h"

namespace {

class THost : public tesvane::test::TQuietGridHost {
 public:
  int ClientWidth() const override { return 400; }
  int ClientHeight() const override { return 300; }
  int TextWidth(const std::string& text) override { return 6 * static_cast<int>(text.size()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tesvane;
  if (size < 6) return 0;
  THost host;
  TNiceGridCore grid(host);
  const int cols = 1 + data[0] % 8, rows = 1 + data[1] % 20;
  grid.SetColCount(cols);
  grid.SetRowCount(rows);
  if (data[2] & 0x80) grid.SetColumnVisible(data[2] % cols, false);
  if (data[2] & 0x40) grid.Column(0).ReadOnly = true;
  grid.SetAutoColWidth((data[2] & 0x20) != 0);
  // The current cell moves as the keys move it; the block is then selected
  // with Shift, or set directly (possibly reaching past the grid).
  for (int k = 0; k < data[3] % 8; ++k) grid.KeyDown(TNiceKey::Right, 0);
  for (int k = 0; k < data[4] % 24; ++k) grid.KeyDown(TNiceKey::Down, 0);
  if (data[5] & 0x80) {
    for (int k = 0; k < data[5] % 4; ++k) grid.KeyDown(TNiceKey::Right, ssShift);
    for (int k = 0; k < (data[5] >> 2) % 8; ++k) grid.KeyDown(TNiceKey::Down, ssShift);
  } else {
    const int col = grid.Col(), row = grid.Row();
    grid.SetSelectArea({col, row, col + data[5] % 4, row + (data[5] >> 2) % 16}, true);
  }
  grid.OnCellChanging = [&](int c, int r, bool& canChange) { canChange = (c + r) % 5 != 4; };
  grid.PasteText(std::string(reinterpret_cast<const char*>(data) + 6, size - 6));
  // Every cell can still be read.
  for (int c = 0; c < grid.ColCount(); ++c)
    for (int r = 0; r < grid.RowCount(); ++r) (void)grid.Cell(c, r);
  (void)grid.CsvText();
  return 0;
}

#include "files/sample_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "files/result_files.h"
#include "files/run_files.h"
#include "files/sample_files.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "parallel_tasks.h"
#include "tesmira/record_checks.h"
#include "text/value_text.h"

namespace tesmira {

// ---- large arrays -----------------------------------------------------------------

namespace {

std::size_t LargePages(std::size_t bytes) { return (bytes + (kLargePage - 1)) & ~(kLargePage - 1); }

}  // namespace

// Mapped with one page of slack so that an aligned run of whole pages fits,
// and the slack given back; the system then backs the range with 2 MB pages
// where it has them (and with small ones otherwise).
void* AllocateLarge(std::size_t bytes) {
  const std::size_t size = LargePages(bytes);
  if (size < bytes || size > std::size_t(-1) - kLargePage) throw std::bad_alloc();
  void* raw = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + (kLargePage - 1)) & ~std::uintptr_t{kLargePage - 1};
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t slackEnd = start + size + kLargePage;
  if (slackEnd > aligned + size)
    ::munmap(reinterpret_cast<void*>(aligned + size), slackEnd - (aligned + size));
  void* p = reinterpret_cast<void*>(aligned);
  ::madvise(p, size, MADV_HUGEPAGE);  // a hint: without it the pages are small
  return p;
}

void FreeLarge(void* p, std::size_t bytes) noexcept {
  if (p) ::munmap(p, LargePages(bytes));
}

// ---- the store -----------------------------------------------------------------

SampleStore& RunSampleStore() {
  static SampleStore store;
  return store;
}

bool SampleStore::Create(const std::string& path, int inputCount, int outputCount,
                         bool keepOutputs) {
  Reset();
  ResetRunCorrelations();
  path_ = path;
  inputCount_ = std::clamp(inputCount, 0, static_cast<int>(MaxSampleListEntries));
  outputCount_ = std::clamp(outputCount, 0, static_cast<int>(MaxSampleListEntries));
  keepOutputs_ = keepOutputs;
  records_ = 0;
  failed_ = file_.Replace(path) != 0;
  return !failed_;
}

void SampleStore::Append(const TSampleList& inputs, const TSampleList& outputs) {
  if (!file_.IsOpen()) return;
  double in[MaxSampleListEntries], out[MaxSampleListEntries];
  for (int k = 0; k < inputCount_; ++k) in[k] = DecodeExtended(inputs.entries[k].value);
  if (keepOutputs_)
    for (int k = 0; k < outputCount_; ++k) out[k] = DecodeExtended(outputs.entries[k].value);
  Append(in, out);
}

void SampleStore::Append(const double* inputs, const double* outputs) {
  if (!file_.IsOpen()) return;
  int width = RecordWidth();
  char* p = file_.Reserve(static_cast<std::size_t>(width) * 4);
  DistributionSlots* din = DistributionSlotArray(false);
  DistributionSlots* dout = DistributionSlotArray(true);
  auto put = [&](double v, DistributionSlots* d, int k) {
    float f = static_cast<float>(v);
    std::memcpy(p, &f, 4);
    p += 4;
    if (d) {
      if (v > d->maximum[k]) d->maximum[k] = v;
      if (v < d->minimum[k]) d->minimum[k] = v;
    }
  };
  for (int k = 0; k < inputCount_; ++k) put(inputs[k], din, k);
  if (keepOutputs_)
    for (int k = 0; k < outputCount_; ++k) put(outputs[k], dout, k);
  if (!file_.Commit(p)) failed_ = true;
  ++records_;
}

bool SampleStore::Finish() {
  if (file_.IsOpen() && !file_.Flush()) failed_ = true;
  return !failed_;
}

int SampleStore::Keep() {
  if (!file_.IsOpen() || kept_) return EIO;
  kept_ = true;
  return RunFiles().Finish(file_);
}

void SampleStore::Delete() {
  if (!kept_) file_.Discard();
  Reset();
}

void SampleStore::Reset() {
  if (!kept_) file_.Discard();
  kept_ = false;
  path_.clear();
  records_ = 0;
  inputCount_ = outputCount_ = 0;
  failed_ = false;
}

int SampleStore::OpenForReading() const {
  if (!file_.IsOpen()) return ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (!file_.Flush()) return -1;
  return ::fcntl(file_.Fd(), F_DUPFD_CLOEXEC, 0);
}

namespace {

// The records of a store, for threads that read them side by side: the
// store's own file mapped into memory, or, where it cannot be mapped, read
// into a buffer of each reader's own. The store is flushed first and must not be written
// while this lives.
class StoreRecords {
 public:
  explicit StoreRecords(const SampleStore& store);
  ~StoreRecords();
  StoreRecords(const StoreRecords&) = delete;
  StoreRecords& operator=(const StoreRecords&) = delete;

  // False when the records cannot be read at all.
  bool Open() const { return fd_ >= 0; }
  // Chunks of records that fit a 4 MB buffer: how many there are.
  int64_t Chunks() const { return (records_ + chunkRecords_ - 1) / chunkRecords_; }
  // The RecordWidth() singles of each record of a chunk, its records and its
  // first record; nullptr on a read error. The values stay valid until the
  // next call with the same buffer, which the caller sizes with BufferSize().
  const float* Chunk(int64_t chunk, int64_t& first, int64_t& count, SampleColumn& buffer) const;
  std::size_t BufferSize() const;

 private:
  int fd_ = -1;
  int width_ = 0;
  int64_t records_ = 0;
  int64_t chunkRecords_ = 1;
  const float* mapped_ = nullptr;
  std::size_t mappedBytes_ = 0;
};

StoreRecords::StoreRecords(const SampleStore& store)
    : width_(store.RecordWidth()), records_(store.Records()) {
  const auto recordBytes = static_cast<int64_t>(std::max(width_, 1)) * 4;
  chunkRecords_ = std::max<int64_t>(1, (1 << 22) / recordBytes);
  fd_ = store.OpenForReading();
  if (fd_ < 0 || records_ <= 0) return;
  mappedBytes_ = static_cast<std::size_t>(records_ * recordBytes);
  // A file reopened by name is read, not mapped: another process that cuts
  // it short would make the mapping fault (SIGBUS) where a read fails. So is
  // a file shorter than its records (a write failed).
  struct stat st {};
  if (!store.ReadsOwnFile() || ::fstat(fd_, &st) != 0 ||
      static_cast<uint64_t>(st.st_size) < mappedBytes_) {
    mappedBytes_ = 0;
    return;
  }
  void* p = ::mmap(nullptr, mappedBytes_, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    mappedBytes_ = 0;  // read instead
    return;
  }
  mapped_ = static_cast<const float*>(p);
}

StoreRecords::~StoreRecords() {
  if (mapped_) ::munmap(const_cast<float*>(mapped_), mappedBytes_);
  if (fd_ >= 0) ::close(fd_);
}

std::size_t StoreRecords::BufferSize() const {
  return mapped_ ? 0 : static_cast<std::size_t>(chunkRecords_) * static_cast<std::size_t>(width_);
}

const float* StoreRecords::Chunk(int64_t chunk, int64_t& first, int64_t& count,
                                 SampleColumn& buffer) const {
  first = chunk * chunkRecords_;
  count = std::clamp<int64_t>(records_ - first, 0, chunkRecords_);
  const auto offset = static_cast<std::size_t>(first) * static_cast<std::size_t>(width_);
  if (mapped_) return mapped_ + offset;
  if (fd_ < 0 || buffer.size() < BufferSize()) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(width_) * 4;
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::pread(fd_, reinterpret_cast<char*>(buffer.data()) + got, bytes - got,
                        static_cast<off_t>(offset * 4 + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;
    got += static_cast<std::size_t>(n);
  }
  return buffer.data();
}

}  // namespace

// Chunks of records side by side, each thread spreading its own.
bool SampleStore::ReadColumns(int first, int count, std::vector<SampleColumn>& cols) const {
  int width = RecordWidth();
  if (first < 0 || count < 0 || first + count > width) return false;
  // Vectors of an earlier call keep their memory, and new ones are not
  // zero-filled: every value is overwritten.
  cols.resize(static_cast<std::size_t>(count));
  for (auto& c : cols) c.resize(static_cast<std::size_t>(records_));
  if (records_ == 0 || count == 0) return true;
  const StoreRecords records(*this);
  if (!records.Open()) return false;
  const int64_t chunks = records.Chunks();
  const int workers = common::WorkerCount(static_cast<int>(std::min<int64_t>(chunks, 8)));
  std::vector<SampleColumn> buffers(static_cast<std::size_t>(workers));
  for (SampleColumn& b : buffers) b.resize(records.BufferSize());
  std::atomic<bool> ok{true};
  common::RunTasks(static_cast<int>(chunks), workers, [&](int chunk, int worker) {
    if (!ok.load(std::memory_order_relaxed)) return;
    int64_t r = 0, take = 0;
    const float* rec = records.Chunk(chunk, r, take, buffers[static_cast<std::size_t>(worker)]);
    if (!rec) {
      ok = false;
      return;
    }
    for (int c = 0; c < count; ++c) {
      float* column = cols[static_cast<std::size_t>(c)].data() + r;
      const float* from = rec + first + c;
      for (int64_t s = 0; s < take; ++s) column[s] = from[s * width];
    }
  });
  return ok;
}

// ---- sorting ----------------------------------------------------------------------

namespace {

using KeyVector = std::vector<uint32_t, UninitializedAllocator<uint32_t>>;

// A rank asked for: its 0-based place in the sorted column and the slot of
// its answer.
struct RankQuery {
  std::size_t index;
  std::size_t slot;
};

// The levels of a selection below the column (see SelectInBins).
constexpr int kSelectLevels = 4;

// Memory of one thread's order statistics, kept from column to column and
// from the inputs' to the outputs' pass: fresh arrays of millions of values
// would cost their page faults again for every column.
struct RankScratch {
  KeyVector keys, tmp;  // a short column's keys, sorted
  struct Bin {
    uint32_t count = 0;
    uint32_t last = 0;   // the key last counted
    uint32_t mixed = 0;  // not 0 once a key differed from the one before
  };
  struct Level {
    KeyVector keys;  // the values of the bins copied out, bin after bin
    std::vector<Bin> bins;
    std::vector<uint32_t> first;  // first[b]: values below bin b
    std::vector<uint32_t> start;  // where bin b starts among keys
    std::vector<uint8_t> wanted;  // copied out
  };

  std::array<Level, kSelectLevels> levels;
  std::vector<RankQuery> queries;
};

// Memory of the results phase: one rank scratch a thread, the columns of a
// group and their values at the ranks.
struct ResultsScratch {
  std::vector<RankScratch> workers = std::vector<RankScratch>(1);
  std::vector<SampleColumn> columns;
};

ResultsScratch& Scratch() {
  static ResultsScratch scratch;
  return scratch;
}

}  // namespace

void ReleaseResultsScratch() { Scratch() = ResultsScratch{}; }

namespace {

constexpr uint32_t kNanKey = 0xffffffffu;

// Singles as unsigned keys in their ascending order, NaN (of any sign) last.
inline uint32_t SingleKey(float f) {
  const uint32_t b = std::bit_cast<uint32_t>(f);
  if (std::isnan(f)) return kNanKey;
  return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

inline float SingleOfKey(uint32_t k) {
  if (k == kNanKey) return std::numeric_limits<float>::quiet_NaN();
  return std::bit_cast<float>((k & 0x80000000u) ? (k & 0x7fffffffu) : ~k);
}

// Sorts keys[0, n) by three passes of 11 bits through tmp; the sorted keys
// end in tmp (three swaps), so the caller reads them there.
void SortKeys(uint32_t* keys, uint32_t* tmp, std::size_t n) {
  for (int shift = 0; shift < 32; shift += 11) {
    std::size_t counts[2049] = {};
    for (std::size_t i = 0; i < n; ++i) ++counts[((keys[i] >> shift) & 2047u) + 1];
    for (int i = 0; i < 2048; ++i) counts[i + 1] += counts[i];
    for (std::size_t i = 0; i < n; ++i) tmp[counts[(keys[i] >> shift) & 2047u]++] = keys[i];
    std::swap(keys, tmp);
  }
}

// Not zero-filled, and nothing of the last use copied over: every key is
// written first.
void Grow(KeyVector& keys, std::size_t n) {
  if (keys.size() >= n) return;
  keys.clear();
  keys.resize(n);
}

void SortSingles(std::span<float> values, RankScratch& scratch) {
  std::size_t n = values.size();
  if (n < 2048) {
    std::sort(values.begin(), values.end(), [](float a, float b) {
      if (std::isnan(a)) return false;
      if (std::isnan(b)) return true;
      return a < b;
    });
    return;
  }
  Grow(scratch.keys, n);
  Grow(scratch.tmp, n);
  uint32_t* keys = scratch.keys.data();
  uint32_t* tmp = scratch.tmp.data();
  for (std::size_t i = 0; i < n; ++i) keys[i] = SingleKey(values[i]);
  SortKeys(keys, tmp, n);
  for (std::size_t i = 0; i < n; ++i) values[i] = SingleOfKey(tmp[i]);
}

// Bins 0..top in ascending order of the values, linear between the least
// and greatest finite value, NaN in bin top + 1: a bin's values are at most
// those of the next bin (the map is monotone, and -0 and +0 share a bin), so
// a value of a given rank lies in the bin that the counts below it name.
struct LinearBins {
  double lo = 0, scale = 0;
  uint32_t top = 0;
  LinearBins(float least, float greatest, uint32_t bins)
      : lo(least),
        scale(greatest > least ? (bins - 1) / (static_cast<double>(greatest) - least) : 0.0),
        top(bins - 1) {}
  uint32_t operator()(float v) const {
    if (std::isnan(v)) return top + 1;
    const double x = (static_cast<double>(v) - lo) * scale;  // NaN for an infinity times 0
    return x >= top ? top : (x > 0 ? static_cast<uint32_t>(x) : 0u);
  }
};

constexpr std::size_t kSortBelow = 4096;

// The values a selection reads: a column's, or the keys a level copied out.
struct ColumnValues {
  const float* values;
  float operator()(std::size_t i) const { return values[i]; }
};
struct KeyValues {
  const uint32_t* keys;
  float operator()(std::size_t i) const { return SingleOfKey(keys[i]); }
};

// The values at the queries' places (sorted, all within [base, base + n))
// among n values that hold places base .. base + n - 1 of the sorted column;
// value(i) gives the i-th. Few values are sorted; more are counted into
// bins of equal width, and only the values of the bins the queries fall in
// are copied out and selected from in turn, a level below. A level's bins
// are narrower than its parent's, so a few levels leave few values; the last
// level (and one that did not split its values) sorts them.
template <class Value>
void SelectInBins(std::size_t n, const Value& value, std::size_t base,
                  std::span<const RankQuery> queries, std::span<float> out, RankScratch& scratch,
                  int level) {
  RankScratch::Level& L = scratch.levels[static_cast<std::size_t>(level)];
  if (n <= kSortBelow || level + 1 >= kSelectLevels) {
    Grow(L.keys, n);
    uint32_t* keys = L.keys.data();
    for (std::size_t i = 0; i < n; ++i) keys[i] = SingleKey(value(i));
    const uint32_t* sorted = keys;
    if (n <= kSortBelow) {
      std::sort(keys, keys + n);
    } else {
      Grow(scratch.tmp, n);
      SortKeys(keys, scratch.tmp.data(), n);
      sorted = scratch.tmp.data();
    }
    for (const RankQuery& q : queries) out[q.slot] = SingleOfKey(sorted[q.index - base]);
    return;
  }
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (std::size_t i = 0; i < n; ++i) {
    const float v = value(i);
    if (std::isfinite(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (!(lo <= hi)) lo = hi = 0.0f;  // no finite value
  const auto bins = static_cast<uint32_t>(std::clamp<std::size_t>(n / 8, 256, 65536));
  const LinearBins bin(lo, hi, bins);
  // Each bin's count, and whether it holds more than one value: a sampled
  // variable takes the values of its quantile table, and a bin of one value
  // answers its ranks without a copy.
  std::vector<RankScratch::Bin>& count = L.bins;
  count.assign(bins + 2, RankScratch::Bin{});  // NaN's the last
  for (std::size_t i = 0; i < n; ++i) {
    const float v = value(i);
    const uint32_t key = SingleKey(v);
    RankScratch::Bin& c = count[bin(v)];
    c.mixed |= (key ^ c.last) & (c.count != 0 ? ~0u : 0u);
    c.last = key;
    ++c.count;
  }
  std::vector<uint32_t>& first = L.first;  // first[b]: values below bin b
  first.resize(bins + 3);
  first[0] = 0;
  for (uint32_t b = 0; b < bins + 2; ++b) first[b + 1] = first[b] + count[b].count;
  auto binOf = [&first](std::size_t index) {
    // The last bin b with first[b] <= index: the one holding that place.
    return static_cast<uint32_t>(
        std::upper_bound(first.begin(), first.end(), static_cast<uint32_t>(index)) - first.begin() -
        1);
  };
  // The bins of more than one value that hold a rank asked for: copied out.
  L.wanted.assign(bins + 2, 0);
  for (const RankQuery& q : queries) {
    const uint32_t b = binOf(q.index - base);
    L.wanted[b] = count[b].mixed != 0;
  }
  std::size_t m = 0;
  L.start.resize(bins + 2);
  for (uint32_t b = 0; b < bins + 2; ++b) {
    if (!L.wanted[b]) continue;
    L.start[b] = static_cast<uint32_t>(m);
    m += count[b].count;
  }
  if (m == n) {  // one bin holds them all: these bins do not split them
    SelectInBins(n, value, base, queries, out, scratch, kSelectLevels - 1);
    return;
  }
  if (m > 0) {
    Grow(L.keys, m);
    uint32_t* keys = L.keys.data();
    std::vector<uint32_t>& at = L.start;  // moves on to each bin's end
    for (std::size_t i = 0; i < n; ++i) {
      const float v = value(i);
      const uint32_t b = bin(v);
      if (L.wanted[b]) keys[at[b]++] = SingleKey(v);
    }
  }
  // Bin after bin (their queries are consecutive), a level below.
  for (std::size_t q = 0; q < queries.size();) {
    const uint32_t b = binOf(queries[q].index - base);
    std::size_t e = q + 1;
    while (e < queries.size() && binOf(queries[e].index - base) == b) ++e;
    if (!L.wanted[b]) {
      for (std::size_t k = q; k < e; ++k) out[queries[k].slot] = SingleOfKey(count[b].last);
    } else {
      const std::size_t size = count[b].count;
      const uint32_t* keys = L.keys.data() + (L.start[b] - size);  // start[b] is now its end
      SelectInBins(size, KeyValues{keys}, base + first[b], queries.subspan(q, e - q), out, scratch,
                   level + 1);
    }
    q = e;
  }
}

// A column needs only a hundred or so of its order statistics: selected in
// bins (SelectInBins) instead of a full sort, which touched every value
// several times more, scattered over memory far larger than the caches.
void ValuesAtRanks(std::span<float> values, std::span<const int64_t> ranks, std::span<float> out,
                   RankScratch& scratch) {
  const std::size_t n = values.size();
  auto rankIndex = [n](int64_t r) {
    return static_cast<std::size_t>(std::clamp<int64_t>(r, 1, static_cast<int64_t>(n)) - 1);
  };
  if (n == 0) {
    std::fill(out.begin(), out.end(), std::numeric_limits<float>::quiet_NaN());
    return;
  }
  // Short columns are sorted whole: the bins would cost more.
  if (n < 65536 || n > std::numeric_limits<uint32_t>::max()) {
    SortSingles(values, scratch);
    for (std::size_t i = 0; i < ranks.size(); ++i) out[i] = values[rankIndex(ranks[i])];
    return;
  }
  std::vector<RankQuery>& queries = scratch.queries;
  queries.clear();
  for (std::size_t i = 0; i < ranks.size(); ++i) queries.push_back({rankIndex(ranks[i]), i});
  std::sort(queries.begin(), queries.end(),
            [](const RankQuery& a, const RankQuery& b) { return a.index < b.index; });
  SelectInBins(n, ColumnValues{values.data()}, 0, queries, out, scratch, 0);
}

}  // namespace

void SortSingles(std::span<float> values) { SortSingles(values, Scratch().workers[0]); }

void ValuesAtRanks(std::span<float> values, std::span<const int64_t> ranks, std::span<float> out) {
  ValuesAtRanks(values, ranks, out, Scratch().workers[0]);
}

// ---- empirical distributions -------------------------------------------------------

namespace {

// round(n * a) with halves to even, limited to 1..n.
int64_t RoundedRank(int64_t n, double a) {
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(n) * a));
}

}  // namespace

void WriteDistributionFile(const std::string& folder, const std::string& name,
                           const std::string& extension, const std::vector<double>& table,
                           std::vector<std::string>& messages) {
  if (name.empty() || table.size() < 2) return;
  std::string ext = extension.empty() ? ".DIS" : extension;
  std::string path = folder + name + ext;
  // The file is named after an object: a name that holds a path separator
  // would put it outside the folder, a control character in a name no
  // folder list shows.
  if (!AcceptedNameLetters(name)) {
    messages.push_back("Failed to create distribution file " + path +
                       ": the name holds a letter no file name may hold");
    RunFiles().Fail();
    return;
  }
  auto f = std::make_unique<BufferedFile>();
  int err = f->Replace(path);
  if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY || err == EBUSY) {
    std::string alt = folder + name + ".tmp" + ext;
    messages.push_back("Distribution file " + name + ext + " is write-protected, " + name + ".tmp" +
                       ext + " is used instead");
    path = alt;
    err = f->Replace(path);
  }
  if (err != 0) {
    messages.push_back("Failed to create distribution file " + path + ": " + ErrorText(err));
    RunFiles().Fail();
    return;
  }
  int r = static_cast<int>(table.size()) - 1;
  for (int i = 0; i <= r; ++i) {
    double label = i == 0 ? 25.0 / r : (i == r ? r - 25.0 / r : static_cast<double>(i));
    std::string line = FormatFixed(label, 2, 5);
    line += "  ";
    char buf[40];
    line.append(buf, FormatScientific(table[static_cast<std::size_t>(i)], 15, 4, buf));
    line += "\r\n";
    f->Write(line.data(), line.size());
  }
  if (const int error = RunFiles().Finish(std::move(f)); error != 0) {
    messages.push_back("Failed to write distribution file " + path + ": " + ErrorText(error));
    RunFiles().Fail();
  }
}

namespace {
// The run's text for memory that could not be had.
constexpr const char* kNoMemoryMessage = "Initialization failure";

// What an entry's table asks of its column beyond the table's steps: the
// user quantiles of an output and, for a distribution file, its tails.
struct EntryAsks {
  TUserQuantileEntry* quantiles = nullptr;
  int targets = 0;
  bool tails = false;
};

EntryAsks AsksOf(const EmpiricalSetup& setup, int k, int64_t records, int resolution) {
  EntryAsks a;
  if (!setup.outputs) return a;
  if (setup.userQuantiles) {
    a.quantiles = &setup.userQuantiles->entries[k];
    a.targets = std::clamp<int>(a.quantiles->validCount, 0, UserQuantileTargets);
  }
  a.tails = setup.distributionFiles && resolution < records;
  return a;
}

// The ranks a column's order statistics are taken at: the table's steps,
// then the user quantiles and the tails.
void RanksOf(const EntryAsks& a, int64_t records, int resolution, std::vector<int64_t>& ranks) {
  const int64_t N = records;
  const int R = resolution;
  ranks.clear();
  for (int j = 1; j < R; ++j) ranks.push_back((static_cast<int64_t>(j) * N) / R);
  for (int t = 0; t < a.targets; ++t) ranks.push_back(RoundedRank(N, a.quantiles->pairs[t].target));
  if (a.tails) {
    ranks.push_back(RoundedRank(N, 25.0 / R) / R);
    ranks.push_back(RoundedRank(N, R - 25.0 / R) / R);
  }
}

// The table of resolution + 1 values from the order statistics and the
// column's extremes (the tails in place of the extremes for a distribution
// file); the user quantiles are filled on the way.
std::vector<double> Tabulate(const EntryAsks& a, const std::vector<float>& values, double lo,
                             double hi, int resolution, bool distributionFile) {
  const auto R = static_cast<std::size_t>(resolution);
  std::vector<double> table(R + 1, 0.0);
  table[0] = lo;
  table[R] = hi;
  for (std::size_t j = 1; j < R; ++j) table[j] = hi - lo == 0.0 ? hi : values[j - 1];
  const std::size_t more = R - 1;  // where the user quantiles start
  const auto targets = static_cast<std::size_t>(a.targets);
  for (std::size_t t = 0; t < targets; ++t) a.quantiles->pairs[t].value = values[more + t];
  if (distributionFile && a.tails) {
    table[0] = values[more + targets];
    table[R] = values[more + targets + 1];
  }
  return table;
}

}  // namespace

bool BuildEmpiricalDistributions(const SampleStore& store, const TSampleList& list,
                                 const EmpiricalSetup& setup, std::vector<std::string>& messages) {
  DistributionSlots* d = DistributionSlotArray(setup.outputs);
  if (!d) {
    messages.push_back(kNoMemoryMessage);
    return false;
  }
  const int R = setup.resolution > 0 ? setup.resolution : 100;
  const int64_t N = store.Records();
  int count = std::clamp<int>(list.count, 0, MaxSampleListEntries);
  int first = setup.outputs ? store.InputCount() : 0;
  if (setup.outputs) {
    if (store.RecordWidth() == store.InputCount()) count = 0;  // outputs not kept
    count = std::min(count, store.OutputCount());
  } else {
    count = std::min(count, store.InputCount());
  }
  if (N <= 0) return true;
  // Columns in groups that fit a memory budget; a group's order statistics
  // are selected on several threads, each with memory of its own (mostly
  // far less than a column's), as many as the budget takes again.
  const int64_t budget = int64_t{256} << 20;
  int group = static_cast<int>(std::clamp<int64_t>(budget / (N * 4), 1, 1000));
  // Short columns, sorted in a moment, stay on the caller's thread.
  const int workers =
      N < 65536
          ? 1
          : common::WorkerCount(static_cast<int>(std::clamp<int64_t>(budget / (N * 4), 1, 16)));
  ResultsScratch& scratch = Scratch();
  if (scratch.workers.size() < static_cast<std::size_t>(workers))
    scratch.workers.resize(static_cast<std::size_t>(workers));
  std::vector<SampleColumn>& cols = scratch.columns;
  // Per column of a group: the ranks it needs, the values there.
  std::vector<std::vector<int64_t>> ranks;
  std::vector<std::vector<float>> at;
  for (int g = 0; g < count; g += group) {
    const int take = std::min(group, count - g);
    // Read the group's columns.
    if (!store.ReadColumns(first + g, take, cols)) {
      messages.push_back("Failed to read the sample store " + store.Path());
      return false;
    }
    // Plan the ranks each column needs. Memory that cannot be had ends the
    // group at the first column that lacks it.
    int ready = 0;
    try {
      ranks.resize(static_cast<std::size_t>(take));
      at.resize(static_cast<std::size_t>(take));
      for (; ready < take; ++ready) {
        const auto i = static_cast<std::size_t>(ready);
        RanksOf(AsksOf(setup, g + ready, N, R), N, R, ranks[i]);
        at[i].resize(ranks[i].size());
      }
    } catch (const std::bad_alloc&) {
      // ready: the first column without its ranks
    }
    // Select the order statistics side by side.
    common::RunTasks(ready, workers, [&](int c, int worker) {
      const auto i = static_cast<std::size_t>(c);
      ValuesAtRanks(cols[i], ranks[i], at[i], scratch.workers[static_cast<std::size_t>(worker)]);
    });
    // Tabulate and write in the entries' order.
    for (int c = 0; c < take; ++c) {
      const int k = g + c;  // 0-based entry
      const EntryAsks asks = AsksOf(setup, k, N, R);
      std::vector<double> table;
      try {
        if (c >= ready) throw std::bad_alloc();
        table = Tabulate(asks, at[static_cast<std::size_t>(c)], d->minimum[k], d->maximum[k], R,
                         setup.outputs && setup.distributionFiles);
      } catch (const std::bad_alloc&) {
        messages.push_back(kNoMemoryMessage);
        SyncSlotExtremes(*d);
        return false;
      }
      const int position = store.InputCount() + k + 1;
      // A file not written fails the run (its message names it).
      if (setup.outputs && setup.distributionFiles &&
          (!setup.distributionSelection || setup.distributionSelection[position]))
        WriteDistributionFile(setup.folder, std::string(ShortStringView(list.entries[k].name)),
                              setup.extension, table, messages);
      d->tables[k] = std::move(table);
      d->slots[k].table = k + 1;
    }
  }
  SyncSlotExtremes(*d);
  return true;
}

}  // namespace tesmira

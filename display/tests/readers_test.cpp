/*
 * Checks that fn::SampleData loads the same variables, samples and statistics from the same sample
 * set in three file formats: the text sample file, the comma-separated file, and the XML header
 * that points at one binary float file per variable. Each test writes its files into its own
 * TempDir with the builders in sample_files.h. Load then picks the reader with
 * fn::SampleFileTypeOf and builds the SampleData with a picker that cancels. Values are compared
 * bit for bit against the float that each written decimal text parses to. Further tests cover a
 * comma-decimal locale, the layout quirks of each format, the 16000-sample load limit, and the
 * field parser checked against strtod.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <locale>
#include <random>

#include "fn/sae_reader.h"

#include "fn/sample_data.h"
#include "hostile_names.h"
#include "sample_files.h"
#include "ut/exception.h"
#include "ut/strings.h"

namespace {

using testfiles::Table;
using testfiles::TempDir;

// 3 inputs and 2 outputs, 250 samples, values over several decades and signs.
struct Fixture {
  // Three inputs followed by two outputs. names() joins them in this order, which is also the
  // column order of table and columns.
  std::vector<std::string> inputs{"X1", "Speed", "rate_3"};
  std::vector<std::string> outputs{"Y", "Total"};
  // table[s][c] holds the exact doubles. The files carry them only as ValueText's five significant
  // digits, so readers are checked against columns, never against table.
  Table table;
  std::vector<std::vector<float>> columns;  // the values as 4-byte floats, per column

  Fixture() {
    // The 250 here must match the count that ExpectSameSamples asserts and that WriteAll writes
    // into the header.
    const int n = 250;
    for (int s = 0; s < n; ++s) {
      std::vector<double> row;
      // The five columns are: a sine within ±12.5; small steps mixed with multiples of 1e4; a
      // negative exponential reaching about -2.6e5; a line from -60 to 64.5; and 1.2345 times
      // powers of ten from 1e-4 to 1e4.
      row.push_back(std::sin(s * 0.37) * 12.5);
      row.push_back(1e-3 * (s % 17) + 1e4 * (s % 3));
      row.push_back(-std::exp(0.05 * s));
      row.push_back(s * 0.5 - 60.0);
      row.push_back(std::pow(10.0, (s % 9) - 4) * 1.2345);
      table.push_back(row);
    }
    columns.assign(5, {});
    for (const auto& row : table) {
      for (int c = 0; c < 5; ++c) {
        // The float the text gives, read once from its decimal text.
        std::string text = testfiles::ValueText(row[c]);
        float f = 0;
        // from_chars rejects a leading blank, so the blank that ValueText puts before a
        // non-negative value is skipped, while a leading '-' is parsed. Parsing straight into a
        // float rounds once, and ASSERT_EQ later demands exactly that float from every reader.
        std::from_chars(text.data() + (text[0] == ' ' ? 1 : 0), text.data() + text.size(), f);
        columns[c].push_back(f);
      }
    }
  }
  // Inputs first, then outputs: the order in which the .sae names line and the header list the
  // variables, and the order ExpectSameSamples checks.
  std::vector<std::string> names() const {
    auto all = inputs;
    all.insert(all.end(), outputs.begin(), outputs.end());
    return all;
  }
};

// Paths returned by TempDir::Write for the three files of one sample set.
struct Written {
  std::string sam, sae, samhdr;
};

// Writes the fixture as a .sam, a .sae, and a .samhdr with five .bin columns. The .bin files hold
// the already-rounded floats, so all three formats describe identical values.
Written WriteAll(const TempDir& dir, const Fixture& f) {
  Written w;
  w.sam = dir.Write("run.sam", testfiles::SamText(f.inputs, f.outputs, f.table));
  w.sae = dir.Write("run.sae", testfiles::SaeText(f.names(), f.table));
  std::vector<testfiles::HeaderVariable> vars;
  for (int c = 0; c < 5; ++c) {
    std::string file = "col" + std::to_string(c) + ".bin";
    dir.Write(file, testfiles::FloatBytes(f.columns[c]));
    // Descriptions are "d0" to "d4" and type is 0. functional is 1 only for columns 3 and 4, the
    // two outputs, so the header marks the same columns as outputs that the .sam file does.
    vars.push_back({f.names()[c], file, "d" + std::to_string(c), 0, c >= 3 ? 1 : 0});
  }
  w.samhdr = dir.Write("run.samhdr", testfiles::SamhdrText(250, vars));
  return w;
}

// The count is asserted first so that GetVariable(c) never indexes past a short set. Samples, min
// and max are compared with ==, so a reader that rounds differently from from_chars fails here.
// GetNumSamples equals GetNumSamplesInFile because 250 is under the load limit.
void ExpectSameSamples(const fn::SampleData& set, const Fixture& f) {
  ASSERT_EQ(set.NumVariables(), 5u);
  EXPECT_EQ(set.GetNumSamples(), 250u);
  EXPECT_EQ(set.GetNumSamplesInFile(), 250u);
  for (int c = 0; c < 5; ++c) {
    const fn::CTesploreVar& v = set.GetVariable(c);
    EXPECT_EQ(v.GetName(), f.names()[c]);
    ASSERT_EQ(v.GetSamples(), f.columns[c]) << "column " << c;
    EXPECT_EQ(v.GetMin(), *std::min_element(f.columns[c].begin(), f.columns[c].end()));
    EXPECT_EQ(v.GetMax(), *std::max_element(f.columns[c].begin(), f.columns[c].end()));
  }
}

// Each file gets a fresh SampleData built with the picker from testfiles::Cancelling. SetFile's
// result is only EXPECTed, so a failed load still returns the object and the later assertions
// report what is missing.
std::unique_ptr<fn::SampleData> Load(const std::string& path) {
  auto set = std::make_unique<fn::SampleData>(testfiles::Cancelling());
  EXPECT_TRUE(set->SetFile(path, fn::SampleFileTypeOf(path)));
  return set;
}

TEST(Readers, ThreeFormatsLoadTheSameSampleSet) {
  TempDir dir;
  Fixture f;
  Written w = WriteAll(dir, f);
  auto sam = Load(w.sam);
  auto sae = Load(w.sae);
  auto hdr = Load(w.samhdr);
  ExpectSameSamples(*sam, f);
  ExpectSameSamples(*sae, f);
  ExpectSameSamples(*hdr, f);
  for (int c = 0; c < 5; ++c) {
    // Each variable's 101 quantiles must agree exactly across formats, not just the raw samples.
    for (int q = 0; q < 101; ++q) {
      EXPECT_EQ(sam->GetVariable(c).GetQuantiles()[q], sae->GetVariable(c).GetQuantiles()[q]);
      EXPECT_EQ(sam->GetVariable(c).GetQuantiles()[q], hdr->GetVariable(c).GetQuantiles()[q]);
    }
  }
  // Counts: the text sample file knows inputs and outputs; the other formats
  // count every variable as an input.
  EXPECT_EQ(sam->GetKeptInputs(), 3);
  EXPECT_EQ(sam->GetKeptOutputs(), 2);
  EXPECT_EQ(sam->NumVariablesInFile(), 5);
  // Variable 3 is "Y", the first output in the .sam file.
  EXPECT_TRUE(sam->GetVariable(3).GetIsOutput());
  EXPECT_EQ(sae->GetKeptInputs(), 5);
  EXPECT_EQ(sae->GetKeptOutputs(), 0);
  EXPECT_EQ(hdr->GetKeptInputs(), 5);
  EXPECT_EQ(hdr->GetKeptOutputs(), 0);
  EXPECT_TRUE(hdr->GetVariable(4).GetIsOutput());  // from is_functional
  EXPECT_FALSE(hdr->GetVariable(0).GetIsOutput());
  // The header is the only format that carries descriptions; WriteAll gave column 2 the
  // description "d2".
  EXPECT_EQ(hdr->GetVariable(2).GetDescription(), "d2");
  EXPECT_EQ(sam->GetFileName(), w.sam);
  EXPECT_EQ(sae->GetFileName(), w.sae);
  EXPECT_EQ(hdr->GetFileName(), w.samhdr);
}

// Sets a comma-decimal locale for the C library and the C++ streams while it lives.
class CommaLocale {
 public:
  // Tries the names in turn. The first one that setlocale accepts is also made the global C++
  // locale, and std::locale::global hands back the previous global, which is kept in old_. If no
  // name is accepted, nothing is changed.
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      if (std::setlocale(LC_ALL, name)) {
        name_ = name;
        break;
      }
    }
    if (!name_.empty()) old_ = std::locale::global(std::locale(name_.c_str()));
  }
  // Resets the C library to "C" rather than to whatever was set before construction. The C++
  // global is restored only when one was installed.
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    if (!name_.empty()) std::locale::global(old_);
  }
  // A name being accepted is not enough: the locale must really use a comma as decimal point,
  // checked through localeconv.
  bool ok() const { return !name_.empty() && std::localeconv()->decimal_point[0] == ','; }

 private:
  std::string name_;
  std::locale old_;
};

TEST(Readers, CommaDecimalLocaleLoadsTheSameValues) {
  TempDir dir;
  Fixture f;
  Written w = WriteAll(dir, f);
  // The locale switches only after WriteAll, so the readers meet point-decimal files while the
  // process uses a comma locale.
  CommaLocale locale;
  // GTEST_SKIP returns from the test body, so nothing below runs without a comma locale.
  if (!locale.ok()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  ExpectSameSamples(*Load(w.sam), f);
  ExpectSameSamples(*Load(w.sae), f);
  ExpectSameSamples(*Load(w.samhdr), f);
  // The selected samples are written with points as well.
  auto set = Load(w.sae);
  // All 250 samples are selected for writing.
  std::vector<bool> mask(250, true);
  std::string out = dir.File("sel.sam");
  ASSERT_TRUE(set->SaveSelSamples(out, 250, 250, mask));
  // The saved file is read back with EXPECT_FLOAT_EQ, which allows 4 ULPs, rather than the exact
  // match used for the fixture's own files.
  auto back = Load(out);
  ASSERT_EQ(back->NumVariables(), 5u);
  for (int c = 0; c < 5; ++c) {
    for (int s = 0; s < 250; ++s) {
      EXPECT_FLOAT_EQ(back->GetVariable(c).GetSamples()[s], f.columns[c][s]);
    }
  }
}

TEST(Readers, SamHeaderRemarksAndCounts) {
  TempDir dir;
  // Values are taken sample by sample: all five variables of sample one, then sample two, which
  // starts at "+6.5e1". A name's ';' starts a remark only after a blank, so "c;d" stays one name.
  // Count lines take the leading number and ignore what follows, so "4 names follow" gives four
  // inputs and "1; ..." gives one output.
  const std::string text =
      "; a remark\r\n"
      "\r\n"
      "   ; an indented remark\r\n"
      "4 names follow\r\n"
      "a\r\n"
      "\r\n"
      "b ; remark after a name\r\n"
      "; remark between names\r\n"
      "c;d\r\n"
      "\t e\r\n"
      "1; no blank before the remark\r\n"
      "out\r\n"
      "; before the sample count\r\n"
      "2    ;* Number of samples per variable\r\n"
      "1\r\n2\r\n3\r\n4\r\n5\r\n"
      "  +6.5e1 trailing text\n0x1.cp2\n1e-50\n9\n10\n";
  // The upper-case ".SAM" extension must still select the text reader through SampleFileTypeOf.
  auto set = Load(dir.Write("h.SAM", text));
  ASSERT_EQ(set->NumVariables(), 5u);
  const char* names[] = {"a", "b", "c;d", "e", "out"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(set->GetVariable(i).GetName(), names[i]);
  EXPECT_EQ(set->GetKeptInputs(), 4);
  EXPECT_EQ(set->GetKeptOutputs(), 1);
  EXPECT_EQ(set->GetNumSamples(), 2u);
  EXPECT_EQ(set->GetVariable(0).GetSamples(), (std::vector<float>{1, 65}));
  EXPECT_EQ(set->GetVariable(4).GetSamples(), (std::vector<float>{5, 10}));
  // Hexadecimal values and values too small for a float, as the C library reads them.
  EXPECT_EQ(set->GetVariable(1).GetSamples(), (std::vector<float>{2, 7}));
  // As a float, "1e-50" reads as 0.
  EXPECT_EQ(set->GetVariable(2).GetSamples(), (std::vector<float>{3, 0}));
}

TEST(Readers, SamLoadsAtMost16000Samples) {
  TempDir dir;
  Table table;
  // 20000 one-variable samples with value equal to their index.
  for (int s = 0; s < 20000; ++s) table.push_back({static_cast<double>(s)});
  auto set = Load(dir.Write("big.sam", testfiles::SamText({"x"}, {}, table)));
  EXPECT_EQ(set->GetNumSamplesInFile(), 20000u);
  EXPECT_EQ(set->GetNumSamples(), 16000u);
  EXPECT_EQ(set->GetVariable(0).GetSamples().size(), 16000u);
  // A maximum of 15999 shows that the first 16000 samples are the ones kept, not a spread over the
  // file.
  EXPECT_EQ(set->GetVariable(0).GetMax(), 15999.0f);
}

TEST(Readers, SaeLayouts) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::vector<float>> columns;
  };
  // Each case gives the expected names and one float vector per variable. Empty fields from
  // doubled or edge commas make no variables. Quotes are dropped along with the blanks inside
  // them. The 100 trailing zeros of the long field leave 12.5 unchanged.
  const Case cases[] = {
      {"blanks around commas", " a , b ,c\r\n1,2,3\r\n", {"a", "b", "c"}, {{1}, {2}, {3}}},
      {"commas at the ends and doubled", ",a,,b,\n1,2\n", {"a", "b"}, {{1}, {2}}},
      {"no line end at the end", "a,b\n1,2\n3,4", {"a", "b"}, {{1, 3}, {2, 4}}},
      {"single LF", "a,b\n1,2\n3,4\n", {"a", "b"}, {{1, 3}, {2, 4}}},
      {"CR LF and trailing blank lines",
       "a,b\r\n1,2\r\n3,4\r\n\r\n \r\n\t\r\n",
       {"a", "b"},
       {{1, 3}, {2, 4}}},
      {"blank lines between and before",
       "\r\n\r\na,b\r\n\r\n1,2\r\n   \r\n3,4\r\n",
       {"a", "b"},
       {{1, 3}, {2, 4}}},
      {"CR line ends", "a,b\r1,2\r3,4\r", {"a", "b"}, {{1, 3}, {2, 4}}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "a,b\n1,2\n",
       {"a", "b"},
       {{1}, {2}}},
      {"exponent and signs",
       "a,b,c\n1e3,+2.5,-0.25E-2\n",
       {"a", "b", "c"},
       {{1000}, {2.5f}, {-0.0025f}}},
      {"every field quoted, as data frame tools write them",
       "\"a\",\"b\"\n\"1.5\",\" -2e1 \"\n",
       {"a", "b"},
       {{1.5f}, {-20}}},
      {"long field",
       "a\n" + std::string(200, ' ') + "12.5" + std::string(100, '0') + "\n",
       {"a"},
       {{12.5f}}},
  };
  // All cases rewrite the same layout.sae. SCOPED_TRACE adds the case's text to any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = Load(dir.Write("layout.sae", c.text));
    ASSERT_EQ(set->NumVariables(), c.names.size());
    // Every case has the same number of samples in each column, so columns[0] gives the count.
    EXPECT_EQ(set->GetNumSamplesInFile(), c.columns[0].size());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(set->GetVariable(i).GetName(), c.names[i]);
      EXPECT_EQ(set->GetVariable(i).GetSamples(), c.columns[i]);
    }
  }
}

// Names alike but for one letter, with quotes, accented capitals and
// letters outside Latin (no commas: the names line holds no quoting): each
// read whole, over its own column, as the sensitivity program reads them.
TEST(Readers, SaeHostileNamesEachOverItsOwnColumn) {
  TempDir dir;
  // Thirty seeds, each giving 2 + seed % 40 names, that is between 2 and 41.
  for (uint64_t seed : common::test::HostileNameSeeds(30)) {
    const auto set = common::test::HostileNames(
        seed, {static_cast<int>(2 + seed % 40), 0, common::test::TNamePlace::Mixed, false});
    SCOPED_TRACE(set.Describe);
    // Writing empty content just creates the file and returns its path. WriteHostileSampleFile
    // then fills it with 6 samples per name.
    const std::string path = dir.Write("hostile.sae", "");
    ASSERT_TRUE(common::test::WriteHostileSampleFile(path, set.Names, 6));
    auto loaded = Load(path);
    ASSERT_EQ(loaded->NumVariables(), set.Names.size());
    for (std::size_t k = 0; k < set.Names.size(); ++k) {
      const fn::CTesploreVar& v = loaded->GetVariable(k);
      EXPECT_EQ(v.GetName(), set.Names[k]);
      ASSERT_EQ(v.GetSamples().size(), 6u);
      for (int r = 0; r < 6; ++r)
        EXPECT_FLOAT_EQ(v.GetSamples()[static_cast<std::size_t>(r)],
                        static_cast<float>(common::test::HostileValue(static_cast<int>(k), r)))
            << set.Names[k];
    }
  }
}

TEST(Readers, SaeCountsAndLimits) {
  TempDir dir;
  std::string text = "a,b\n";
  for (int s = 0; s < 30000; ++s) text += std::to_string(s) + "," + std::to_string(-s) + "\n";
  // The ".csv" extension is read by the comma-separated reader as well.
  auto set = Load(dir.Write("many.csv", text));
  EXPECT_EQ(set->GetNumSamplesInFile(), 30000u);
  EXPECT_EQ(set->GetNumSamples(), 16000u);
  // Column b holds -s, so a minimum of -15999 shows that the first 16000 rows were kept.
  EXPECT_EQ(set->GetVariable(1).GetMin(), -15999.0f);
}

TEST(Readers, SaeWithManyNamesIsSplitInOnePass) {
  TempDir dir;
  // 100 000 names and one sample: about 1 MB. Reading each name from the
  // start of the line took minutes.
  std::string names, values;
  for (int k = 0; k < 100000; ++k) {
    // Builds "v0,v1,...,v99999" with no comma before the first name; the values line is "1,1,...".
    names += std::string(k ? "," : "").append(std::string("v").append(std::to_string(k)));
    values += k ? ",1" : "1";
  }
  const std::string path = dir.Write("wide.sae", names + "\n" + values + "\n");
  auto set = Load(path);
  // Only the count of names in the file is checked here.
  EXPECT_EQ(set->NumVariablesInFile(), 100000);
}

TEST(Readers, SamhdrVariants) {
  TempDir dir;
  std::vector<float> a(100), b(100);
  for (int i = 0; i < 100; ++i) {
    a[i] = i * 0.5f;
    b[i] = -i * 2.0f;
  }
  // The binary files on disk are "a.bin" and "B.BIN", while the first header asks for "b.bin", so
  // the lookup must not depend on letter case.
  dir.Write("a.bin", testfiles::FloatBytes(a));
  dir.Write("B.BIN", testfiles::FloatBytes(b));
  // Elements in another order, extra elements and comments, a name in another
  // case on disk, a version written 1.0, a header read from another folder.
  const std::string text =
      "<pellian_modular_sample_header version=\"1.0\">\n"
      "  <!-- a comment -->\n"
      "  <random_variable><is_functional>1</is_functional><type></type>\n"
      "    <description>first one</description><extra>x</extra>\n"
      "    <binary_sample_filename>a.bin</binary_sample_filename><name>A</name>\n"
      "    <name>ignored second name</name></random_variable>\n"
      "  <other/>\n"
      "  <random_variable><name> B </name><binary_sample_filename>b.bin</binary_sample_filename>\n"
      "    <description/><type>1</type><is_functional>0</is_functional></random_variable>\n"
      "  <number_of_samples> 100</number_of_samples>\n"
      "</pellian_modular_sample_header>\n";
  std::string path = dir.Write("v.samhdr", text);
  auto set = Load(path);
  ASSERT_EQ(set->NumVariables(), 2u);
  EXPECT_EQ(set->GetVariable(0).GetName(), "A");
  EXPECT_EQ(set->GetVariable(0).GetDescription(), "first one");
  // The empty <type></type> reads as 0, and is_functional 1 makes the variable an output.
  EXPECT_EQ(set->GetVariable(0).GetVarType(), 0);
  EXPECT_TRUE(set->GetVariable(0).GetIsOutput());
  // The blanks around " B " are trimmed, and the first <name> wins over the second one in variable
  // A.
  EXPECT_EQ(set->GetVariable(1).GetName(), "B");
  EXPECT_EQ(set->GetVariable(1).GetVarType(), 1);
  EXPECT_EQ(set->GetVariable(0).GetSamples(), a);
  EXPECT_EQ(set->GetVariable(1).GetSamples(), b);

  // Two variables of the same name read their own files.
  const std::string twins =
      "<?xml version=\"1.0\"?><pellian_modular_sample_header version=\" 1\">"
      "<number_of_samples>100</number_of_samples>"
      "<random_variable><name>T</name><binary_sample_filename>a.bin</binary_sample_filename>"
      "<description/><type>0</type><is_functional>0</is_functional></random_variable>"
      "<random_variable><name>T</name><binary_sample_filename>B.BIN</binary_sample_filename>"
      "<description/><type>0</type><is_functional>0</is_functional></random_variable>"
      "</pellian_modular_sample_header>";
  auto twin_set = Load(dir.Write("twins.samhdr", twins));
  // Each twin reads its own file, so variables are matched to files by position, not by name.
  EXPECT_EQ(twin_set->GetVariable(0).GetSamples(), a);
  EXPECT_EQ(twin_set->GetVariable(1).GetSamples(), b);

  // Many samples announced: 16000 are loaded.
  std::vector<float> big(500000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<float>(i);
  dir.Write("big.bin", testfiles::FloatBytes(big));
  // A three-string HeaderVariable keeps type and functional at 0.
  auto many = Load(dir.Write("many.samhdr", testfiles::SamhdrText(500000, {{"x", "big.bin", ""}})));
  EXPECT_EQ(many->GetNumSamplesInFile(), 500000u);
  EXPECT_EQ(many->GetNumSamples(), 16000u);
  // The announced count is reported as the file's count, while only the first 16000 samples are
  // loaded, ending at 15999.
  EXPECT_EQ(many->GetVariable(0).GetMax(), 15999.0f);
}

}  // namespace

namespace {

// Field texts of many shapes that hold a whole number read exactly as the C
// library's strtod (C locale) reads them, rounded to float; a text strtod
// reads only in part ("1e", "-1.5E-3x", "abc") stops the read there.
TEST(Readers, SaeFieldsReadAsStrtod) {
  // A fixed seed makes the 20000 generated texts the same on every run.
  std::mt19937 gen(5);
  // Returns a value in [0, n) by taking the generator's output modulo n.
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+1",
                                    ".5",
                                    "5.",
                                    "1e",
                                    "1e+",
                                    "-1.5E-3x",
                                    "00012.50",
                                    "1e22",
                                    "1e23",
                                    "9007199254740993",
                                    "123456789012345678",
                                    "0.000000000000000000000000001",
                                    "3.4028234e38",
                                    "1.17549435e-38",
                                    "1e-45",
                                    "7e-46",
                                    "  \t42",
                                    "abc",
                                    "-",
                                    "+-3",
                                    "0x1A",
                                    "-0x1.8p3",
                                    "+0X.8",
                                    "0x",
                                    "0x-1",
                                    "0xg",
                                    "0x1p-20000",
                                    "1e-400",
                                    "-1e-5000",
                                    "2.5e-4951"};
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    if (pick(2)) t += pick(2) ? "-" : "+";
    int digits = 1 + pick(17);  // up to 10^36 with the exponent: inside the float range
    // Gives the point's position in the range -1 to digits. Only 0 to digits-1 match a digit, so
    // two of the digits+2 choices leave no point. For example, with 3 digits a point of 0 gives
    // ".123", while -1 or 3 gives "123".
    int point = pick(digits + 2) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + pick(10));
    }
    // Two texts in three get an exponent from 0 to 19, written with 'e' or 'E' and made negative
    // half the time.
    if (pick(3))
      t += std::string(pick(2) ? "e" : "E")
               .append(pick(2) ? "-" : "")
               .append(std::to_string(pick(20)));
    texts.push_back(t);
  }
  // strtod reads the whole text (blanks before it aside): a field of a number.
  auto whole = [](const std::string& t) {
    char* stop = nullptr;
    std::strtod(t.c_str(), &stop);
    return stop == t.c_str() + t.size() && t.find_first_not_of(" \t") != std::string::npos;
  };
  // Each text that strtod reads only in part must, alone after a names line, stop the parse with a
  // bad field of kind NotNumber.
  for (const std::string t : {"1e", "1e+", "-1.5E-3x", "abc", "-", "+-3", "0x", "0x-1", "0xg"}) {
    ASSERT_FALSE(whole(t)) << t;
    std::string one = "x\n" + t + "\n";
    float value = 0;
    std::vector<float*> target{&value};
    auto r = fn::SaeSampleFileReader::ParseSamples(one.data() + 2, one.data() + one.size(), 1,
                                                   target, 1);
    EXPECT_TRUE(r.bad_field && r.kind == common::TFieldKind::NotNumber) << t;
  }
  // Only whole-read texts remain; the partial ones were checked above.
  texts.erase(
      std::remove_if(texts.begin(), texts.end(), [&](const std::string& t) { return !whole(t); }),
      texts.end());
  std::string text = "x\n";
  for (const auto& t : texts) text += t + "\n";
  std::vector<float> column(texts.size(), -1.0f);
  std::vector<float*> targets{column.data()};
  auto r = fn::SaeSampleFileReader::ParseSamples(text.data() + 2, text.data() + text.size(), 1,
                                                 targets, static_cast<std::uint32_t>(texts.size()));
  // On failure, the message shows texts[r.samples], the first text that was not read.
  ASSERT_EQ(r.samples, texts.size()) << texts[r.samples];
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // strtod rounds to double and the cast then rounds to float. The reader must match this double
    // rounding. memcmp compares bit patterns, so "-0" must give a negative zero.
    float expected = static_cast<float>(std::strtod(texts[i].c_str(), nullptr));
    EXPECT_EQ(std::memcmp(&column[i], &expected, 4), 0)
        << "'" << texts[i] << "' read " << column[i] << ", strtod " << expected;
  }
}

}  // namespace

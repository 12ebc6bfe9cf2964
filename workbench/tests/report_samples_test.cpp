// Reports of generated models checked against their samples: trees, vines
// and matrices joined below tree nodes or standing alone, latent nodes and
// formulas, run with product-moment or rank correlations; each of the three
// report formats gives every row of the sample statistics and of the
// correlation matrix under its own name and number, with the values the
// sample file gives (worked out here from the file's columns).
// TESMIRA_REPORT_MODELS sets how many models a run builds (from
// TESMIRA_REPORT_SEED on), so that a sweep takes many more than CI does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "report_fixture.h"
#include "report_writer.h"
#include "rtf_reader.h"
#include "tesmira/distributions.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {
namespace report_samples {

int Count(const char* variable, int fallback) {
  const char* v = std::getenv(variable);
  return v && *v ? std::atoi(v) : fallback;
}

std::string Trim(std::string s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A table as the report shows it: rows of trimmed cell texts.
using TTable = std::vector<std::vector<std::string>>;

// The framed tables of a plain-text report.
std::vector<TTable> PlainTables(const std::vector<std::string>& lines) {
  const std::string wall = "\u2502", top = "\u250c";
  std::vector<TTable> tables;
  bool in = false;
  for (const std::string& line : lines) {
    if (line.rfind(top, 0) == 0) {
      tables.emplace_back();
      in = true;
    } else if (in && line.rfind(wall, 0) == 0) {
      std::vector<std::string> cells;
      size_t from = wall.size();
      for (size_t at = line.find(wall, from); at != std::string::npos;
           from = at + wall.size(), at = line.find(wall, from))
        cells.push_back(Trim(line.substr(from, at - from)));
      tables.back().push_back(cells);
    } else if (line.rfind("\u2514", 0) == 0) {
      in = false;
    }
  }
  return tables;
}

std::vector<TTable> RtfTables(const std::string& bytes) {
  std::vector<TTable> tables;
  for (const TRtfBlock& b : ReadRtf(bytes).blocks) {
    if (!b.isTable) continue;
    TTable t;
    for (const TRtfTableRow& r : b.rows) {
      std::vector<std::string> cells;
      for (size_t c = 0; c < r.cells.size(); ++c) cells.push_back(Trim(r.CellText(c)));
      t.push_back(cells);
    }
    tables.push_back(t);
  }
  return tables;
}

// The sample file's columns by name (lower case).
struct TSamples {
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
};

TSamples ReadSamples(const std::string& path) {
  TSamples s;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') continue;  // remarks
    lines.push_back(line);
  }
  size_t at = 0;
  auto count = [&] { return at < lines.size() ? std::atoi(lines[at++].c_str()) : 0; };
  const int inputs = count();
  for (int k = 0; k < inputs && at < lines.size(); ++k) s.names.push_back(Lower(lines[at++]));
  const int outputs = count();
  for (int k = 0; k < outputs && at < lines.size(); ++k) s.names.push_back(Lower(lines[at++]));
  const int samples = count();
  s.columns.assign(s.names.size(), {});
  for (int n = 0; n < samples; ++n)
    for (auto& column : s.columns)
      if (at < lines.size()) column.push_back(std::strtod(lines[at++].c_str(), nullptr));
  return s;
}

double Mean(const std::vector<double>& x) {
  return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

double Variance(const std::vector<double>& x) {
  const double m = Mean(x);
  double s = 0;
  for (double v : x) s += (v - m) * (v - m);
  return s / static_cast<double>(x.size() - 1);
}

double Pearson(const std::vector<double>& x, const std::vector<double>& y) {
  const double mx = Mean(x), my = Mean(y);
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxx < 1e-24 || syy < 1e-24 ? 0.0 : sxy / std::sqrt(sxx * syy);
}

// Mid-ranks, ties sharing their mean rank.
std::vector<double> Ranks(const std::vector<double>& x) {
  std::vector<size_t> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
  std::vector<double> r(x.size());
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j + 1 < order.size() && x[order[j + 1]] == x[order[i]]) ++j;
    for (size_t k = i; k <= j; ++k) r[order[k]] = 0.5 * static_cast<double>(i + j);
    i = j + 1;
  }
  return r;
}

// One model drawn from a seed: variables alike but for a letter in their
// middle, a tree with a latent node, perhaps a vine joined below one of the
// tree's nodes (through a composite node), perhaps a correlation matrix,
// and formulas.
class ReportSamples : public ReportWriter {
 protected:
  static std::string VariableName(int k) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "J", "K"};
    return std::string("Kosten_Werk_") + kLetters[k % 10] + "_Nord" + std::to_string(k / 10);
  }

  // A vine or matrix of the members (head first) with its cells.
  static void Structure(const std::vector<std::string>& members, int type, std::mt19937& rng) {
    const bool chain = type == DepDVine;
    for (size_t k = 1; k < members.size(); ++k) {
      void* parent = Node((chain ? members[k - 1] : members[0]).c_str());
      ASSERT_TRUE(Process_dep_node(Node(members[k].c_str()), &parent, nullptr, DepNodeAttach));
    }
    SetCurrentDependenceStructureRoot(Node(members[0].c_str()), nullptr);
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
    std::uniform_real_distribution<double> value(-0.6, 0.8);
    if (type == DepCorrelationMatrix) {
      ASSERT_TRUE(CMatrix_Initialize());
      // A matrix of small correlations stays positive definite.
      for (size_t i = 0; i < members.size(); ++i)
        for (size_t j = i + 1; j < members.size(); ++j)
          CMatrix_SetCell(Node(members[i].c_str()), Node(members[j].c_str()), value(rng) / 3);
    } else {
      for (int level = 1; level < static_cast<int>(members.size()); ++level)
        for (size_t k = 0; k + level < members.size(); ++k)
          Vine_SetCorrValue(Node(members[chain ? k : k + level].c_str()), level, value(rng));
    }
    SetCurrentDependenceStructureRoot(nullptr, nullptr);
  }

  // Builds and runs the model of the seed; a line describing it.
  std::string BuildAndRun(uint64_t seed) {
    std::mt19937 rng(static_cast<uint32_t>(seed));
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::ostringstream d;
    d << "seed " << seed << ":";
    const int n = pick(6, 11);
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k) {
      names.push_back(VariableName(k));
      const int type = pick(0, 1) ? DistNormal : DistUniform;
      if (type == DistNormal)
        Typed(names.back(), type, pick(-5, 5), 0.5 + pick(0, 3));
      else
        Typed(names.back(), type, pick(-5, 0), pick(1, 5));
    }
    for (const std::string& v : names) AddNode(v);
    // The first variables make the tree, a latent node among them.
    const int vineSize = pick(0, 1) ? pick(3, 4) : 0;
    const int matrixSize = n - vineSize >= 5 && pick(0, 1) ? 3 : 0;
    const int treeSize = n - vineSize - matrixSize;
    std::uniform_real_distribution<double> rank(-0.8, 0.9);
    const bool latent = pick(0, 1);
    if (latent) {
      AddNode("Latent_Kosten");
      example::Link(names[0], "Latent_Kosten", 0.6, CopulaNormal);
      d << " latent";
    }
    std::vector<std::string> tree{names[0]};
    if (latent) tree.push_back("Latent_Kosten");
    for (int k = 1; k < treeSize; ++k) {
      const std::string parent =
          tree[static_cast<size_t>(pick(0, static_cast<int>(tree.size()) - 1))];
      if (!example::Link(parent, names[static_cast<size_t>(k)], rank(rng), CopulaNormal))
        return d.str() + " link failed";
      tree.push_back(names[static_cast<size_t>(k)]);
    }
    d << " tree " << treeSize;
    if (vineSize > 0) {
      std::vector<std::string> members(names.begin() + treeSize,
                                       names.begin() + treeSize + vineSize);
      const int type = pick(0, 1) ? DepDVine : DepCanonicalVine;
      Structure(members, type, rng);
      // Joined below a node of the tree.
      const std::string at = tree[static_cast<size_t>(pick(0, static_cast<int>(tree.size()) - 1))];
      void* parent = Node(at.c_str());
      if (!Process_dep_node(Node(members[0].c_str()), &parent, nullptr, DepNodeAttach))
        return d.str() + " join failed";
      Set_node_correlation_with_parent(Node(members[0].c_str()), static_cast<float>(rank(rng)));
      d << " vine " << type << " of " << vineSize << " below " << at;
    }
    if (matrixSize > 0) {
      std::vector<std::string> members(names.begin() + treeSize + vineSize, names.end());
      Structure(members, DepCorrelationMatrix, rng);
      d << " matrix of " << matrixSize;
    }
    const int formulas = pick(1, 3);
    for (int k = 0; k < formulas; ++k) {
      const std::string a = names[static_cast<size_t>(pick(0, n - 1))];
      const std::string b = names[static_cast<size_t>(pick(0, n - 1))];
      const char* op[] = {"+", "-", "*"};
      AddFormula("Ergebnis_" + std::to_string(k), a + op[pick(0, 2)] + b);
    }
    d << " formulas " << formulas;
    TRunRequest r = DefaultRunRequest;
    r.runs = pick(3, 6);
    r.seed = pick(1, 30000);
    r.correlationKind = static_cast<uint8_t>(pick(1, 2));
    r.options = RunWriteInputs | RunWriteOutputs;
    const std::string sam = Path("s.sam");
    SetShortString(r.sampleFile, sam);
    d << " kind " << int(r.correlationKind);
    const int code = Run_simul(&r);
    if (code != RunCompleted) return d.str() + " run " + std::to_string(code);
    kind_ = r.correlationKind;
    return d.str();
  }

  int kind_ = 0;
};

// The values of one table row against the samples: the row's name names a
// column of the sample file (composite nodes excepted, which are no row).
struct TRowCheck {
  std::string name, label;
  std::vector<std::string> cells;
};

// Compares the statistics table (section 16) and the correlation matrix
// (section 18) of one report format with the samples; a description of
// every difference.
std::string Compare(const std::vector<TTable>& tables, const TSamples& s, int inputs, int kind) {
  std::ostringstream out;
  // The sampled entries a report names: all but the composite nodes.
  std::map<std::string, std::string> labels;  // name -> the label it must carry
  {
    int in = 0;
    for (size_t k = 0; k < s.names.size(); ++k) {
      if (static_cast<int>(k) < inputs && s.names[k].rfind("comp_node", 0) == 0) continue;
      labels[s.names[k]] = static_cast<int>(k) < inputs
                               ? "I"
                               : "O" + std::to_string(static_cast<int>(k) - inputs + 1);
      if (static_cast<int>(k) < inputs) ++in;
    }
  }
  auto column = [&](const std::string& name) -> const std::vector<double>* {
    for (size_t k = 0; k < s.names.size(); ++k)
      if (s.names[k] == name) return &s.columns[k];
    return nullptr;
  };
  auto near = [](double printed, double exact, double relative, double absolute) {
    return std::fabs(printed - exact) <= relative * std::fabs(exact) + absolute;
  };
  std::map<std::string, std::string> labelOf;  // name -> label in the statistics table
  bool statistics = false, matrix = false;
  // The tables' blocks (a writer that splits wide tables repeats the
  // number and name columns in each) merged: cells by row label and header.
  struct TRow {
    std::string name;
    std::map<std::string, std::string> cells;
  };
  std::map<std::string, TRow> stats, corr;
  std::vector<std::string> statsOrder;
  for (const TTable& t : tables) {
    if (t.empty() || t[0].size() < 3 || t[0][0] != "Nr." || t[0][1] != "Variable") continue;
    const std::string& third = t[0][2];
    const bool isStats =
        third == "Mean" || third.find("Perc") != std::string::npos || third == "Variance";
    const bool isCorr = !third.empty() && (third[0] == 'I' || third[0] == 'O');
    if (!isStats && !isCorr) continue;
    auto& rows = isStats ? stats : corr;
    (isStats ? statistics : matrix) = true;
    for (size_t r = 1; r < t.size(); ++r) {
      const auto& row = t[r];
      if (row.size() < 2) continue;
      if (isStats && !rows.count(row[0])) statsOrder.push_back(row[0]);
      TRow& merged = rows[row[0]];
      if (!merged.name.empty() && merged.name != row[1])
        out << "row " << row[0] << " named '" << merged.name << "' and '" << row[1] << "'\n";
      merged.name = row[1];
      for (size_t c = 2; c < row.size() && c < t[0].size(); ++c) merged.cells[t[0][c]] = row[c];
    }
  }
  {
    std::set<std::string> seen;
    int inputRow = 0;
    for (const std::string& label : statsOrder) {
      const TRow& row = stats[label];
      const std::string name = Lower(row.name);
      const std::vector<double>* x = column(name);
      if (!x || !labels.count(name)) {
        out << "statistics row " << label << " '" << row.name << "' names no sampled entry\n";
        continue;
      }
      if (!seen.insert(name).second) out << "statistics row '" << name << "' twice\n";
      std::string want = labels[name];
      if (want == "I") want = "I" + std::to_string(++inputRow);
      if (label != want) out << "'" << name << "' numbered " << label << ", not " << want << "\n";
      labelOf[name] = label;
      auto cell = [&](const std::string& header) -> std::optional<double> {
        const auto found = row.cells.find(header);
        if (found == row.cells.end()) return std::nullopt;
        return std::strtod(found->second.c_str(), nullptr);
      };
      const double sd = std::sqrt(Variance(*x));
      const auto mean = cell("Mean"), variance = cell("Variance");
      // Three significant digits by default.
      if (!mean || !near(*mean, Mean(*x), 6e-3, 1e-4 * sd + 1e-9))
        out << "'" << name << "' mean " << mean.value_or(NAN) << ", samples " << Mean(*x) << "\n";
      if (!variance || !near(*variance, Variance(*x), 6e-3, 1e-9))
        out << "'" << name << "' variance " << variance.value_or(NAN) << ", samples "
            << Variance(*x) << "\n";
      // The percentiles lie among the samples around their place.
      std::vector<double> sorted = *x;
      std::sort(sorted.begin(), sorted.end());
      const double n = static_cast<double>(sorted.size());
      for (const auto& [header, p] : {std::pair<std::string, double>{"5% Perc", 0.05},
                                      {"50% Perc", 0.5},
                                      {"95% Perc", 0.95}}) {
        const auto q = cell(header);
        const double at = p * n;
        const size_t lo = static_cast<size_t>(std::max(0.0, at - 3));
        const size_t hi = static_cast<size_t>(std::min(n - 1, at + 3));
        const double slack =
            6e-3 * std::max(std::fabs(sorted[lo]), std::fabs(sorted[hi])) + 1e-4 * sd;
        if (!q || *q < sorted[lo] - slack || *q > sorted[hi] + slack)
          out << "'" << name << "' " << header << " " << q.value_or(NAN) << " outside ["
              << sorted[lo] << ", " << sorted[hi] << "]\n";
      }
    }
    for (const auto& [name, label] : labels)
      if (!seen.count(name)) out << "statistics lack '" << name << "'\n";
  }
  std::map<std::string, std::string> nameOfLabel;
  std::map<std::string, std::map<std::string, double>> correlations;
  for (const auto& [label, row] : corr) {
    nameOfLabel[label] = Lower(row.name);
    for (const auto& [header, text] : row.cells)
      correlations[label][header] = std::strtod(text.c_str(), nullptr);
  }
  if (!statistics) out << "no statistics table\n";
  if (!matrix && kind != 0) out << "no correlation matrix\n";
  if (matrix) {
    for (const auto& [name, label] : labelOf) {
      if (nameOfLabel[label] != name)
        out << "matrix row " << label << " is '" << nameOfLabel[label] << "', not '" << name
            << "'\n";
    }
    if (nameOfLabel.size() != labelOf.size())
      out << "matrix has " << nameOfLabel.size() << " rows, statistics " << labelOf.size() << "\n";
    for (const auto& [a, la] : labelOf)
      for (const auto& [b, lb] : labelOf) {
        if (!correlations[la].count(lb)) {
          out << "matrix lacks " << la << "-" << lb << "\n";
          continue;
        }
        const std::vector<double>&x = *column(a), &y = *column(b);
        const double exact = a == b ? 1.0 : kind == 2 ? Pearson(Ranks(x), Ranks(y)) : Pearson(x, y);
        // Two decimals printed; rank correlations from ranks in percent steps.
        const double tolerance = kind == 2 ? 0.04 : 0.0051 + 1e-4;
        if (std::fabs(correlations[la][lb] - exact) > tolerance)
          out << la << " '" << a << "' - " << lb << " '" << b << "' " << correlations[la][lb]
              << ", samples " << exact << "\n";
      }
  }
  return out.str();
}

TEST_F(ReportSamples, EveryRowOfEveryFormatIsWhatTheSamplesGive) {
  const int models = Count("TESMIRA_REPORT_MODELS", 12);
  const int first = Count("TESMIRA_REPORT_SEED", 1);
  int failures = 0, joined = 0;
  for (int seed = first; seed < first + models && failures < 3; ++seed) {
    End_data();
    Init_data();
    SetModelFileName(file_.c_str());
    const std::string model = BuildAndRun(static_cast<uint64_t>(seed));
    SCOPED_TRACE(model);
    ASSERT_EQ(kind_ != 0, true) << model;
    if (model.find(" vine ") != std::string::npos) ++joined;
    const TSamples samples = ReadSamples(Path("s.sam"));
    const auto* d =
        static_cast<const TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, nullptr));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(static_cast<size_t>(d->inputs.count + d->outputs.count), samples.names.size());
    for (int section : {15, 16, 17, 18}) sections_.SetSectionVisible(section, true);
    MemoryTarget plain, rtf;
    GenerateReport(0, 0, plain, Context());
    GenerateReport(1, 0, rtf, Context());
    TReportContext office = Context();
    office.documentFolder = Path("");
    std::string opened;
    office.convertDocument = [](const std::string& path) { return path; };
    office.openDocument = [&](const std::string& path) {
      opened = path;
      return true;
    };
    MemoryTarget word;
    GenerateReport(2, 0, word, office);
    std::ifstream in(opened, std::ios::binary);
    const std::string wordBytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    const struct {
      const char* format;
      std::vector<TTable> tables;
    } formats[] = {{"plain text", PlainTables(plain.lines)},
                   {"RTF", RtfTables(rtf.rtf)},
                   {"office document", RtfTables(wordBytes)}};
    std::string faults;
    for (const auto& f : formats) {
      const std::string found = Compare(f.tables, samples, d->inputs.count, kind_);
      if (!found.empty()) faults += std::string(f.format) + ":\n" + found;
    }
    if (!faults.empty()) {
      ++failures;
      ADD_FAILURE() << model << "\n" << faults;
    }
  }
  // A run of a few models has a vine joined to a tree among them.
  if (models >= 8) {
    EXPECT_GT(joined, 0);
  }
}

}  // namespace report_samples
}  // namespace tesmira::wb

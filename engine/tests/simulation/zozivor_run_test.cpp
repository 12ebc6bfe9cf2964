// Runs of network models: the variables bound by name to supplies, demands,
// bounds and costs; every sample solved; flows, marginal costs and the
// optimum written as outputs.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "env_count.h"
#include "simulation_fixture.h"

namespace {

using example::AddVariable;
using example::Node;

class ZoziVorRunTest : public SimulationTest {
 protected:
  TExtendedRandomVariable* Var(const std::string& name, int type, double p1, double p2 = 0) {
    TExtendedRandomVariable* rv = AddVariable(name, type, p1, p2);
    Node(name);
    return rv;
  }
  // Two plants (plant 1 uncertain), two markets and a store "x" that takes
  // the surplus; crossing costs uncertain.
  void BuildTransport(double storeCapacity) {
    BuildTransportAlone(0.25);
    for (const char* arc : {"1u3", "1u4", "2u3", "2u4"}) Var(arc, DistConstant, 100);
    Var("1ux", DistConstant, storeCapacity);
    Var("2ux", DistConstant, storeCapacity);
  }
  // Its supplies, demands and costs (plant 2's to the store given), no capacity.
  void BuildTransportAlone(double storeCost2) {
    SetModelType(ModelTypeZoziVor);
    Var("s1", DistUniform, 20, 40);
    Var("s2", DistConstant, 30);
    Var("d3", DistConstant, 25);
    Var("d4", DistConstant, 25);
    Var("dx", DistConstant, 0);
    Var("1c3", DistUniform, 0.5, 1.5);
    Var("1c4", DistUniform, 3, 5);
    Var("2c3", DistUniform, 2, 4);
    Var("2c4", DistUniform, 1, 3);
    Var("1cx", DistConstant, 0.25);
    Var("2cx", DistConstant, storeCost2);
  }
};

// The solver's trace replaces the old one as a new file: another name of
// the old file (a hard link here) keeps what it held.
TEST_F(ZoziVorRunTest, TheTraceReplacesTheOldFileInsteadOfWritingThroughIt) {
  BuildTransport(100);
  {
    std::ofstream old(Path("kept.txt"), std::ios::binary);
    old << "mine";
  }
  std::filesystem::create_hard_link(Path("kept.txt"), Path("debug.znp"));
  TRunRequest r = Request(1, 11, RunWriteInputs | RunWriteOutputs | RunCommaSeparated);
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  EXPECT_EQ(ReadAll(Path("kept.txt")), "mine");
  EXPECT_EQ(ReadAll(Path("debug.znp")).rfind("Start ZoziVor", 0), 0u);
}

TEST_F(ZoziVorRunTest, EverySampleIsSolvedAndWritten) {
  BuildTransport(100);
  TRunRequest r = Request(2, 11, RunWriteInputs | RunWriteOutputs | RunCommaSeparated);
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  EXPECT_EQ(Message(r), "");
  EXPECT_TRUE(std::filesystem::exists(Path("debug.znp")));
  ReadSae(Path("model.sae"));
  ASSERT_EQ(rows_.size(), 200u);
  for (const auto& row : rows_) {
    double s1 = Value(row, "s1");
    // Plant 1 ships its whole (whole-numbered) output; the store takes the surplus.
    double shipped = Value(row, "1F3") + Value(row, "1F4") + Value(row, "1Fx");
    EXPECT_EQ(shipped, std::nearbyint(s1));
    EXPECT_EQ(Value(row, "dx"), std::nearbyint(s1) + 30 - 50);
    EXPECT_EQ(Value(row, "1F3") + Value(row, "2F3"), 25);
    double cost = 0;
    for (const char* a : {"1?3", "1?4", "2?3", "2?4", "1?x", "2?x"}) {
      std::string flow(a), unit(a);
      flow[1] = 'F';
      unit[1] = 'c';
      cost += Value(row, flow) * Value(row, unit);
    }
    EXPECT_NEAR(Value(row, "opt"), cost, 1e-3 * std::fabs(cost));
  }
}

TEST_F(ZoziVorRunTest, SelectedColumnsBringTheirArcsResults) {
  BuildTransport(100);
  void* objects[] = {Fetch_extended_random_variable(0, "1c3"), nullptr};
  TRunRequest r =
      Request(1, 11, RunWriteInputs | RunWriteOutputs | RunWriteSelected | RunCommaSeparated);
  r.sampledObjects = objects;
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  ReadSae(Path("model.sae"));
  std::string header;
  for (const std::string& n : names_) header += n + " ";
  // The arc's flow and marginal cost follow its cost; the last two outputs always come.
  EXPECT_EQ(header, "1c3 1F3 1M3 2Mx opt ");
  EXPECT_EQ(rows_.size(), 100u);
}

TEST_F(ZoziVorRunTest, InfeasibleSamplesAreCounted) {
  BuildTransport(2);  // the store holds too little for most surpluses
  TRunRequest r = Request(1, 11, RunWriteInputs | RunWriteOutputs);
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  std::string m = Message(r);
  ASSERT_NE(m.find(" samples infeasible"), std::string::npos) << m;
  int n = std::stoi(m);
  EXPECT_GT(n, 50);
  EXPECT_LT(n, 100);
}

TEST_F(ZoziVorRunTest, RefusedRunsGiveTheNetworkCode) {
  struct Case {
    int options;
    bool store;
    std::string message;
  };
  const Case cases[] = {
      {RunWriteInputs | RunWriteOutputs, false,
       "Zozivor error -3: Sum of demands is not equal to sum of supplies. Create dx demand node! "},
      {RunWriteInputs, true, "Zozivor can`t run with the output supressed"},
  };
  for (const Case& c : cases) {
    End_model_data();
    Init_Model_data();
    SetModelFileName(Path("model.tsm").c_str());
    SetModelType(ModelTypeZoziVor);
    Var("s1", DistConstant, 5);
    Var("d2", DistConstant, 3);
    Var("1c2", DistConstant, 1);
    Var("1u2", DistConstant, 10);
    if (c.store) Var("dx", DistConstant, 0);
    TRunRequest r = Request(1, 3, c.options);
    EXPECT_EQ(Run_simul(&r), RunZoziVorFailure);
    EXPECT_EQ(Message(r), c.message);
    int32_t size = 0;
    auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->accepted, 0);
  }
}

// The least cost of the transport of BuildTransport for one sample's row,
// by trying every whole shipment of plant 1 (its flows to 3 and 4 fix the
// rest), capacities given: the LP's optimum, which the solver must meet.
double LeastTransportCost(const std::vector<double>& row, const std::vector<std::string>& names,
                          double capacity, double storeCapacity) {
  auto v = [&](const char* name) -> double {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return row[k];
    return NAN;
  };
  const double s1 = std::nearbyint(v("s1"));
  double best = INFINITY;
  for (int a = 0; a <= 25; ++a)
    for (int b = 0; b <= 25; ++b) {
      const double f[6] = {double(a), double(b), s1 - a - b, 25.0 - a, 25.0 - b, a + b - 20.0};
      const double cap[6] = {capacity, capacity, storeCapacity, capacity, capacity, storeCapacity};
      bool ok = true;
      for (int k = 0; k < 6; ++k) ok = ok && f[k] >= 0 && f[k] <= cap[k];
      if (!ok) continue;
      best = std::fmin(best, f[0] * v("1c3") + f[1] * v("1c4") + f[2] * v("1cx") + f[3] * v("2c3") +
                                 f[4] * v("2c4") + f[5] * v("2cx"));
    }
  return best;
}

// Generated: the transport's capacities across a double's range, as
// variables or as formulas (the language's ">>" among them), and now and
// then a cost or supply past the network's numbers. Every sample's optimum
// is the LP's least cost (a capacity at or past 2^39 is unbounded); a
// number the network cannot hold otherwise is refused naming its arc or
// node, as is a capacity past a single's range, which no sample file holds;
// the files of the run before are kept. An arc whose cost is a
// formula is left out, and named. TESMIRA_NETWORK_SEED sets the first
// seed, TESMIRA_NETWORK_CASES how many run (default 8).
TEST_F(ZoziVorRunTest, GeneratedCapacitiesAcrossADoublesRangeGiveTheLeastCost) {
  const char* const kCapacities[] = {"100",  "1e12", "549755813887", "549755813888", "1e13",
                                     "1e15", ">>",   "1e300",        "1.7e308"};
  const double kValues[] = {100,  1e12, 549755813887.0, 549755813888.0, 1e13,
                            1e15, 1e38, 1e300,          1.7e308};
  const double kSingleMax = std::numeric_limits<float>::max();
  tesmira::test::ForEachSeed(
      "TESMIRA_NETWORK_SEED", "TESMIRA_NETWORK_CASES", 8, [&](uint64_t seed) {
        std::mt19937_64 rng(seed);
        End_model_data();
        Init_Model_data();
        SetModelFileName(Path("model.tsm").c_str());
        const int c = static_cast<int>(rng() % 9), x = static_cast<int>(rng() % 9);
        const bool formulas = rng() % 2;
        // Now and then a cost the network can not hold, and an arc whose cost
        // is a formula.
        const int refusal = static_cast<int>(rng() % 4);
        const bool dropped = rng() % 2;
        // The transport of BuildTransport, its capacities the store's and the
        // crossing ones.
        BuildTransportAlone(refusal == 1 ? 2e12 : refusal == 2 ? -1e300 : 0.25);
        for (const char* arc : {"1u3", "1u4", "2u3", "2u4", "1ux", "2ux"}) {
          const bool store = arc[2] == 'x';
          const char* text = kCapacities[store ? x : c];
          if (formulas || std::string(text) == ">>")
            example::AddFormula(arc, text);
          else
            Var(arc, DistConstant, kValues[store ? x : c]);
        }
        if (dropped) example::AddFormula("2c4x", "0.5");
        std::string failure;
        const std::string before = ReadAll(Path("model.sae"));
        TRunRequest r = Request(1, static_cast<int>(seed),
                                RunWriteInputs | RunWriteOutputs | RunCommaSeparated);
        const int32_t code = Run_simul(&r);
        const double capacity = kValues[c] >= 549755813888.0 ? INFINITY : kValues[c];
        const double storeCapacity = kValues[x] >= 549755813888.0 ? INFINITY : kValues[x];
        const std::string note =
            "Left out of the network, as only a random variable can be an "
            "arc's cost: 2–4x (its cost is a formula)";
        if (refusal == 1 || refusal == 2) {
          const std::string expected =
              std::string("Zozivor: the cost of the arc 2–x ") +
              (refusal == 1 ? "2e+12" : "-1e+300") +
              " is past the numbers the network holds exactly (5.49756e+11)";
          if (code != RunZoziVorFailure || Message(r).find(expected) != 0)
            failure +=
                " code " + std::to_string(code) + ": " + Message(r) + "\nexpected " + expected;
          if (ReadAll(Path("model.sae")) != before) failure += " the sample file was replaced";
        } else if (std::fmax(kValues[c], kValues[x]) > kSingleMax) {
          // A capacity the sample file cannot hold (its values are singles)
          // stops the run at its first sample, naming the arc's variable or
          // formula; the files of the run before stay.
          const char* arc = kValues[c] > kSingleMax ? "u3" : "ux";
          if (code != RunStoppedWithMessage ||
              Message(r).find("past a single's range") == std::string::npos ||
              Message(r).find(arc) == std::string::npos)
            failure += " code " + std::to_string(code) + ": " + Message(r);
          if (ReadAll(Path("model.sae")) != before) failure += " the sample file was replaced";
        } else if (code != RunCompleted) {
          failure += " code " + std::to_string(code) + ": " + Message(r);
        } else {
          if (dropped != (Message(r).find(note) != std::string::npos))
            failure += " the note on the arc left out: " + Message(r);
          ReadSae(Path("model.sae"));
          if (rows_.size() != 100u) failure += " " + std::to_string(rows_.size()) + " rows";
          for (const auto& row : rows_) {
            const double least = LeastTransportCost(row, names_, capacity, storeCapacity);
            const double opt = Value(row, "opt");
            // The costs as the sample file writes them: 1e-3 of the optimum.
            if (!(std::fabs(opt - least) <= 1e-3 * std::fmax(1.0, std::fabs(least)))) {
              failure += " optimum " + std::to_string(opt) + " where the LP gives " +
                         std::to_string(least);
              break;
            }
          }
        }
        if (failure.empty()) return false;
        ADD_FAILURE() << "seed " << seed << " (TESMIRA_NETWORK_SEED=" << seed
                      << " TESMIRA_NETWORK_CASES=1): capacities " << kCapacities[c] << ", store "
                      << kCapacities[x] << (formulas ? " as formulas" : "") << ", refusal "
                      << refusal << ":" << failure;
        return true;
      });
}

}  // namespace

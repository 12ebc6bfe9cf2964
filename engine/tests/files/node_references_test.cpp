// Dependence nodes in model files: links survive free nodes left out of a
// save, a linked file's structure stays its own, a merge that refuses a
// duplicate keeps the rest linked, and files written before node references
// counted the file's own nodes still open with their links.
#include <string>
#include <vector>

#include "model_files_fixture.h"

namespace {

struct Arc {
  const char* parent;
  const char* child;
  double rank;
};

class NodeReferencesTest : public ModelFilesTest {
 protected:
  static void Build(const std::vector<const char*>& names, const std::vector<Arc>& arcs) {
    for (const char* n : names) AddVariable(n);
    SyncNodes();
    for (const Arc& a : arcs) ASSERT_TRUE(Link(a.parent, a.child, a.rank)) << a.child;
  }
  // Every object but the free dependence nodes, as the workbench saves.
  static int32_t Save(const std::string& path) {
    Mark_AllTSMObjectsSelected(true);
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjDependenceNode); ++n)
      if (IsFree(Get_TSMObject(n, ObjDependenceNode)))
        Mark_TSMObjectSelected(n, ObjDependenceNode, false);
    return WriteTSMFile(path.c_str());
  }
  static bool IsFree(void* node) {
    void* other = nullptr;
    int32_t n = 0;
    Process_dep_node(node, &other, &n, DepNodeCount);
    return n == 0 && !Process_dep_node(node, &other, &n, DepNodeParent);
  }
  static std::string ParentOf(const char* name) {
    void* node = Fetch_dep_node(0, name);
    void* parent = nullptr;
    int32_t index = 0;
    if (!node || !Process_dep_node(node, &parent, &index, DepNodeParent)) return "-";
    char text[256] = {};
    GetDepNodeName(parent, text);
    return text;
  }
  // Each arc is there with its correlation, and nothing else is linked.
  static void ExpectArcs(const std::vector<const char*>& names, const std::vector<Arc>& arcs) {
    for (const char* n : names) {
      std::string parent = "-";
      double rank = 0.0;
      for (const Arc& a : arcs)
        if (std::string(a.child) == n) parent = a.parent, rank = a.rank;
      EXPECT_EQ(ParentOf(n), parent) << n;
      if (parent != "-") {
        EXPECT_NEAR(Get_node_correlation_with_parent(Fetch_dep_node(0, n)), rank, 1e-6) << n;
      }
    }
  }
  void Reopen(const std::string& path) {
    ASSERT_TRUE(Init_data());
    ASSERT_GT(LoadTSMFile(path.c_str(), TsmOpen), 0);
  }
  // The directory slot of each node entry of a file.
  static std::vector<std::size_t> NodeEntries(const std::string& b) {
    std::vector<std::size_t> entries;
    const int32_t count = At<int32_t>(b, 4 + 158);
    const int32_t directory = At<int32_t>(b, 4 + 166);
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<std::size_t>(directory + 23 * i);
      if (b[at] == ObjDependenceNode2) entries.push_back(at);
    }
    return entries;
  }
};

TEST_F(NodeReferencesTest, FreeNodesLeftOutOfASaveKeepTheTreeWhole) {
  struct Case {
    std::vector<const char*> names;
    std::vector<Arc> arcs;
  };
  const Case cases[] = {
      {{"share", "flow", "price", "days", "rate"},
       {{"flow", "price", 0.6}, {"flow", "days", -0.4}}},
      {{"a", "b", "c"}, {{"b", "c", 0.5}}},
      {{"u", "w", "x", "y", "z"}, {{"z", "x", 0.3}, {"x", "u", -0.2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    ASSERT_TRUE(Init_data());
    Build(c.names, c.arcs);
    const std::string path = Path(std::string(c.names.front()) + ".tsm");
    ASSERT_GT(Save(path), 0);
    // The file holds the linked nodes only, naming each other by their
    // place among them.
    const std::string b = ReadAll(path);
    std::vector<std::string> written;
    for (std::size_t at : NodeEntries(b)) {
      const auto offset = static_cast<std::size_t>(At<int32_t>(b, at + 10));
      written.push_back(b.substr(offset + 38, static_cast<unsigned char>(b[offset + 37])));
    }
    ASSERT_EQ(written.size(), c.arcs.size() + 1);
    for (std::size_t k = 0; k < written.size(); ++k) {
      const auto offset = static_cast<std::size_t>(At<int32_t>(b, NodeEntries(b)[k] + 10));
      const int16_t parent = At<int16_t>(b, offset + 86);
      std::string expected;
      for (const Arc& a : c.arcs)
        if (written[k] == a.child) expected = a.parent;
      const bool inFile = parent >= 1 && parent <= static_cast<int>(written.size());
      EXPECT_EQ(inFile        ? written[static_cast<std::size_t>(parent - 1)]
                : parent == 0 ? ""
                              : "place " + std::to_string(parent),
                expected)
          << written[k];
    }
    Reopen(path);
    ExpectArcs(c.names, c.arcs);
  }
}

TEST_F(NodeReferencesTest, ALinkedFilesStructureStaysInTheLinkedFile) {
  // A user-defined vine of five variables, after a variable outside it.
  const std::string linked = Path("ud_vine.tsm");
  for (const char* n : {"spare", "source", "hub", "north", "south", "east"}) AddVariable(n);
  SyncNodes();
  for (const Arc& a : std::vector<Arc>{
           {"source", "hub", 0}, {"hub", "north", 0}, {"hub", "south", 0}, {"hub", "east", 0}})
    ASSERT_TRUE(Link(a.parent, a.child, a.rank));
  SetCurrentDependenceStructureRoot(Fetch_dep_node(0, "source"), "supply");
  ASSERT_EQ(SetDependenceType(nullptr, DepUserVine), 1);
  const std::pair<const char*, double> levels[] = {
      {"hub", 0.8}, {"north", 0.6}, {"south", 0.5}, {"east", 0.4}};
  for (const auto& [name, rank] : levels)
    ASSERT_TRUE(Vine_SetCorrValue(Fetch_dep_node(0, name), 1, rank));
  SetCurrentDependenceStructureRoot(nullptr, "");
  ASSERT_GT(Save(linked), 0);

  // The model: its own tree after a free variable, then the link.
  ASSERT_TRUE(Init_data());
  Build({"V0", "V1", "V2"}, {{"V1", "V2", 0.5}});
  ASSERT_GT(LoadTSMFile(linked.c_str(), TsmLink), 0);
  const std::string path = Path("model.tsm");
  ASSERT_GT(Save(path), 0);
  Reopen(path);
  ASSERT_EQ(GetLinkedFilesNumber(), 1);
  ExpectArcs({"V0", "V1", "V2", "spare", "source", "hub", "north", "south", "east"},
             {{"V1", "V2", 0.5},
              {"source", "hub", 0.8},
              {"hub", "north", 0.6},
              {"hub", "south", 0.5},
              {"hub", "east", 0.4}});
  SetCurrentDependenceStructureRoot(Fetch_dep_node(0, "source"), "");
  EXPECT_EQ(GetDependenceType(nullptr), DepUserVine);
  for (const auto& [name, rank] : levels)
    EXPECT_NEAR(Vine_GetCorrValue(Fetch_dep_node(0, name), 1), rank, 1e-6) << name;
}

TEST_F(NodeReferencesTest, AMergeThatRefusesADuplicateKeepsTheRestLinked) {
  const std::string merged = Path("merged.tsm");
  Build({"p", "q", "r", "s"}, {{"q", "r", 0.3}, {"r", "s", -0.6}, {"p", "q", 0.2}});
  ASSERT_GT(Save(merged), 0);
  ASSERT_TRUE(Init_data());
  // The model already has a node p (its own, free): the file's p is refused.
  Build({"x", "p", "y"}, {{"x", "y", 0.7}});
  ASSERT_GT(LoadTSMFile(merged.c_str(), TsmMerge), 0);
  ExpectArcs({"x", "p", "y", "q", "r", "s"}, {{"x", "y", 0.7}, {"q", "r", 0.3}, {"r", "s", -0.6}});
}

TEST_F(NodeReferencesTest, FilesWrittenWithTableIndexesOpenWithTheirLinks) {
  // The writer of earlier versions left the free nodes out but kept the
  // table indexes of the nodes it wrote: made here by taking the free
  // nodes' entries out of a file that holds every node.
  Build({"share", "flow", "price", "days", "rate"},
        {{"flow", "price", 0.6}, {"flow", "days", -0.4}});
  Mark_AllTSMObjectsSelected(true);
  const std::string path = Path("old.tsm");
  ASSERT_GT(WriteTSMFile(path.c_str()), 0);
  std::string b = ReadAll(path);
  const int32_t directory = At<int32_t>(b, 4 + 166);
  int32_t count = At<int32_t>(b, 4 + 158);
  std::string entries;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    std::string e = b.substr(static_cast<std::size_t>(directory + 23 * i), 23);
    if (e[0] == ObjDependenceNode2) {
      const auto offset = static_cast<std::size_t>(At<int32_t>(e, 10));
      const std::string name = b.substr(offset + 38, static_cast<unsigned char>(b[offset + 37]));
      if (name == "share" || name == "rate") continue;
    }
    entries += e;
    ++kept;
  }
  ASSERT_EQ(kept, count - 2);
  b.replace(static_cast<std::size_t>(directory), entries.size(), entries);
  Put<int32_t>(b, 4 + 158, kept);
  Put<int16_t>(b, 4 + 170 + 2 * (ObjDependenceNode2 - 1),
               static_cast<int16_t>(At<int16_t>(b, 4 + 170 + 2 * (ObjDependenceNode2 - 1)) - 2));
  End_data();
  WriteAll(path, b);
  Reopen(path);
  ExpectArcs({"share", "flow", "price", "days", "rate"},
             {{"flow", "price", 0.6}, {"flow", "days", -0.4}});
}

// A vine hung below a tree node goes through a composite node named by its
// table index; a linked file's composite node may have the model's name.
TEST_F(NodeReferencesTest, ALinkedFilesCompositeNodeKeepsItsVine) {
  auto build = [](const std::string& p) {
    for (const char* n : {"a", "b", "c", "d", "e"}) AddVariable(p + n);
    SyncNodes();
    ASSERT_TRUE(Link((p + "a").c_str(), (p + "b").c_str(), 0.4));
    ASSERT_TRUE(Link((p + "c").c_str(), (p + "d").c_str(), 0));
    ASSERT_TRUE(Link((p + "c").c_str(), (p + "e").c_str(), 0));
    SetCurrentDependenceStructureRoot(Fetch_dep_node(0, (p + "c").c_str()), (p + "vine").c_str());
    ASSERT_EQ(SetDependenceType(nullptr, DepCanonicalVine), 1);
    ASSERT_TRUE(Vine_SetCorrValue(Fetch_dep_node(0, (p + "d").c_str()), 1, 0.3));
    SetCurrentDependenceStructureRoot(nullptr, "");
    ASSERT_TRUE(Link((p + "b").c_str(), (p + "c").c_str(), 0));
    SyncNodes();
    ASSERT_EQ(ParentOf((p + "c").c_str()), "COMP_NODE6");
  };
  build("L_");
  const std::string linked = Path("linked.tsm");
  ASSERT_GT(Save(linked), 0);
  ASSERT_TRUE(Init_data());
  build("");
  ASSERT_GT(LoadTSMFile(linked.c_str(), TsmLink), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (const std::string p : {"", "L_"}) {
      const std::string composite = ParentOf((p + "c").c_str());
      EXPECT_EQ(composite.rfind("COMP_NODE", 0), 0u) << p;
      EXPECT_EQ(ParentOf(composite.c_str()), p + "b");
      EXPECT_EQ(ParentOf((p + "d").c_str()), p + "c");
      EXPECT_EQ(ParentOf((p + "e").c_str()), p + "c");
    }
    EXPECT_NE(ParentOf("c"), ParentOf("L_c"));
    const std::string path = Path("model.tsm");
    ASSERT_GT(Save(path), 0);
    Reopen(path);
  }
  // A copy of the model merged into it brings nothing new, its composite
  // node neither.
  const int nodes = GetNumberOfDepNodes(true);
  WriteAll(Path("copy.tsm"), ReadAll(Path("model.tsm")));
  ASSERT_GT(LoadTSMFile(Path("copy.tsm").c_str(), TsmMerge), 0);
  EXPECT_EQ(GetNumberOfDepNodes(true), nodes);
  EXPECT_EQ(ParentOf(ParentOf("c").c_str()), "b");
}

// A matrix addresses the cells of nodes off its chain of first children by
// their table index: a node deleted before it, with or without the matrix
// current, leaves every cell in its place, also after Save and Open.
TEST_F(NodeReferencesTest, ANodeDeletedBeforeAMatrixLeavesItsCells) {
  const char* names[] = {"a", "b", "c", "d"};
  auto expectCells = [&](const char* when) {
    SetCurrentDependenceStructureRoot(Fetch_dep_node(0, "a"), "");
    double v = 0.1;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j, v += 0.1)
        EXPECT_NEAR(CMatrix_GetCell(Fetch_dep_node(0, names[i]), Fetch_dep_node(0, names[j])), v,
                    1e-6)
            << names[i] << names[j] << " " << when;
  };
  for (bool current : {false, true}) {
    SCOPED_TRACE(current);
    ASSERT_TRUE(Init_data());
    for (const char* n : {"x", "a", "b", "y", "c", "d"}) AddVariable(n);
    SyncNodes();
    for (const char* n : {"b", "c", "d"}) ASSERT_TRUE(Link("a", n, 0));
    SetCurrentDependenceStructureRoot(Fetch_dep_node(0, "a"), "m");
    ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
    ASSERT_TRUE(CMatrix_Initialize());
    double v = 0.1;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j, v += 0.1)
        ASSERT_TRUE(CMatrix_SetCell(Fetch_dep_node(0, names[i]), Fetch_dep_node(0, names[j]), v));
    SetCurrentDependenceStructureRoot(current ? Fetch_dep_node(0, "a") : nullptr, "");
    for (const char* gone : {"x", "y"})
      ASSERT_TRUE(Delete_TSMObject(Fetch_extended_random_variable(0, gone)));
    Update_TSMObjects(ObjDependenceNode);
    expectCells("deleted");
    const std::string path = Path("matrix.tsm");
    ASSERT_GT(Save(path), 0);
    Reopen(path);
    expectCells("opened");
  }
}

// Two free nodes left out of the save bring a matrix's member off its
// chain to the root's place in the block: the member moves to the block's end,
// and the structures open in the order they had (the tree before the
// matrix), with every cell.
TEST_F(NodeReferencesTest, AMatrixMemberOnItsChainsPlaceLeavesTheStructuresInOrder) {
  ASSERT_TRUE(Init_data());
  Build({"x", "y", "c", "p", "q", "a", "b", "d"}, {{"p", "q", 0.3}});
  for (const char* n : {"b", "c", "d"}) ASSERT_TRUE(Link("a", n, 0));
  SetCurrentDependenceStructureRoot(Fetch_dep_node(0, "a"), "m");
  ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
  ASSERT_TRUE(CMatrix_Initialize());
  const char* names[] = {"a", "b", "c", "d"};
  auto cell = [&](int i, int j) {
    return CMatrix_GetCell(Fetch_dep_node(0, names[i]), Fetch_dep_node(0, names[j]));
  };
  double v = 0.1;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j, v += 0.1)
      ASSERT_TRUE(CMatrix_SetCell(Fetch_dep_node(0, names[i]), Fetch_dep_node(0, names[j]), v));
  SetCurrentDependenceStructureRoot(nullptr, "");
  const std::string path = Path("ordered.tsm");
  ASSERT_GT(Save(path), 0);
  Reopen(path);
  std::vector<std::string> roots;
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjDependenceNode); ++n) {
    void* q = Get_TSMObject(n, ObjDependenceNode);
    char name[256] = {};
    GetDepNodeName(q, name);
    if (!IsFree(q) && ParentOf(name) == "-") roots.push_back(name);
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"p", "a"}));
  SetCurrentDependenceStructureRoot(Fetch_dep_node(0, "a"), "");
  v = 0.1;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j, v += 0.1)
      EXPECT_NEAR(cell(i, j), v, 1e-6) << names[i] << names[j];
}

}  // namespace

// Import of the old DOS model files, written here record by record.
#include <array>
#include <filesystem>

#include "legacy_records.h"
#include "model_files_fixture.h"
#include "tesmira/files.h"

namespace {

using namespace legacy_records;

using LegacyImportTest = ModelFilesTest;

// Each DOS code sets the distribution type and how many of the four stored parameters are kept.
// Code 0 keeps one, codes 1 to 4 keep two, codes 5 to 9 keep all four, and codes 11 and 13 give
// type 0 with none. The parameters that are not kept read as zero.
TEST_F(LegacyImportTest, VariablesTakeTheirTypeAndParametersFromTheCode) {
  struct Case {
    int code, type, params;
  };
  const Case cases[] = {{0, DistConstant, 1},
                        {1, DistUniform, 2},
                        {2, DistLogUniform, 2},
                        {3, DistNormal, 2},
                        {4, DistLogNormal, 2},
                        {5, DistExponential, 4},
                        {6, DistGamma, 4},
                        {7, DistWeibull, 4},
                        {8, DistBeta, 4},
                        {9, DistTriangular, 4},
                        {11, 0, 0},
                        {13, 0, 0}};
  std::string file;
  // Every case record carries the same four parameters, 1, -3, 0.5 and 3, so the loop below can
  // tell kept ones from dropped ones by their position.
  for (const Case& c : cases)
    file += VariableRecord(std::string("v").append(std::to_string(c.code)), c.code,
                           {kOne, kMinusThree, kHalf, kThree}, "about v");
  std::string distr = VariableRecord("d", 10);
  // Code 10 takes a file name. The bytes from 13 on are cleared and two short strings are written
  // there, which the import joins into DATA.DIS.
  distr.replace(13, 24, std::string(24, '\0'));
  PutShort(distr, 13, "DATA");
  PutShort(distr, 22, ".DIS");
  file += distr;
  WriteAll(Path("MODEL.RAN"), file);
  uint8_t kind = 0;
  // Thirteen objects: the twelve coded variables and d.
  ASSERT_EQ(ImportADOSFile(Path("MODEL.RAN").c_str(), &kind), 13);
  EXPECT_EQ(kind, ObjRandomVariable);
  const double values[4] = {1.0, -3.0, 0.5, 3.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TExtendedRandomVariable* rv =
        Fetch_extended_random_variable(0, ("v" + std::to_string(c.code)).c_str());
    ASSERT_NE(rv, nullptr);
    EXPECT_EQ(int{rv->distribution.distType}, c.type);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(double{rv->distribution.u.params[k]}, k < c.params ? values[k] : 0.0);
    EXPECT_EQ(tesmira::ShortStringView(rv->description), "about v");
  }
  const TExtendedRandomVariable* d = Fetch_extended_random_variable(0, "d");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(int{d->distribution.distType}, DistFile100);
  EXPECT_EQ(tesmira::ShortStringView(d->distribution.u.fileName, 253), "DATA.DIS");
  // The names exist now: a second import creates nothing.
  kind = 0;
  // Every name from MODEL.RAN is now in the model, so the same file yields 0.
  EXPECT_EQ(ImportADOSFile(Path("MODEL.RAN").c_str(), &kind), 0);
}

TEST_F(LegacyImportTest, CountingChangesNothing) {
  WriteAll(Path("M.RAN"), VariableRecord("a", 3) + VariableRecord("b", 3));
  // With LegacyCountOnly the call only counts the records and reports the kind back through the
  // same byte. No variable is made, and ModelFolder stays empty.
  uint8_t kind = LegacyCountOnly;
  EXPECT_EQ(ImportADOSFile(Path("M.RAN").c_str(), &kind), 2);
  EXPECT_EQ(kind, ObjRandomVariable);
  EXPECT_EQ(GetNumberOfRandomVariables(), 0);
  char folder[256];
  ModelFolder(folder);
  EXPECT_EQ(std::string(folder), "");
  void* header = nullptr;
  // GetFileHeader takes the DOS file as TsmKindLegacyModel, with kindCounts[0] holding the 2
  // records, and again nothing is created.
  EXPECT_EQ(GetFileHeader(Path("M.RAN").c_str(), &header), TsmKindLegacyModel);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(int{static_cast<TTsmFileHeader*>(header)->kindCounts[0]}, 2);
  EXPECT_EQ(Get_TSMObjectsNumber(0), 0);
  EXPECT_EQ(GetNumberOfRandomVariables(), 0);
}

TEST_F(LegacyImportTest, FormulaFilesSkipTheirHeaderAndKeepTheTrailerAsTheVariableFile) {
  // The first record is a header and is skipped, and an empty record makes no formula. A record
  // starting with a colon gives a name and a text. The last record is the trailer that names the
  // variable file, here VARS.
  std::string file = FormulaRecord("header") + FormulaRecord(":profit:a-b") + FormulaRecord("") +
                     FormulaRecord("a*b") + FormulaRecord("VARS");
  WriteAll(Path("MODEL.FML"), file);
  WriteAll(Path("VARS.RAN"), VariableRecord("a", 3) + VariableRecord("b", 3));
  uint8_t kind = 0;
  ASSERT_EQ(DOStoTSMObjects(Path("MODEL.FML").c_str(), &kind), 2);
  EXPECT_EQ(kind, ObjFormula);
  EXPECT_EQ(GetNumberOfFormulas(), 2);
  EXPECT_EQ(tesmira::ShortStringView(GetUDF(0)->name), "profit");
  EXPECT_EQ(tesmira::ShortStringView(GetUDF(0)->text), "a-b");
  EXPECT_EQ(tesmira::ShortStringView(GetUDF(1)->text), "a*b");
  EXPECT_EQ(Get_TSMObjectsNumber(ObjFormula), 2);
  EXPECT_EQ(Get_TSMObject(1, ObjFormula), GetUDF(0));
  // Without a name the formula reader's trailer names the variable file.
  kind = ObjRandomVariable;
  // A null name with kind ObjRandomVariable reads the variable file that the last formula file's
  // trailer named, VARS.RAN, and gives its 2 variables.
  EXPECT_EQ(DOStoTSMObjects(nullptr, &kind), 2);
  EXPECT_EQ(Variable_exists("b"), 2);
  // Only a header and a trailer: no formula.
  ASSERT_TRUE(Init_data());
  WriteAll(Path("EMPTY.FML"), FormulaRecord("header") + FormulaRecord("VARS"));
  kind = 0;
  // A header and a trailer leave nothing between them, so no formula is made.
  EXPECT_EQ(ImportADOSFile(Path("EMPTY.FML").c_str(), &kind), 0);
  EXPECT_EQ(GetNumberOfFormulas(), 0);
}

TEST_F(LegacyImportTest, DependenceFilesGiveOldLayoutNodesThatSurviveASave) {
  // Node 1 heads 2 and 3; its record declares 120 children (more than fit)
  // and names an index outside the file.
  std::vector<int16_t> children = {2, 3, 9, -1};
  // Of the children 2, 3, 9 and -1, only 2 and 3 are records in this three-record file, so
  // childCount ends at 2 although 120 are declared.
  std::string file = NodeRecord("MODEL", "a", "", kZero, children, 120) +
                     NodeRecord("MODEL", "b", "a", kHalf, {}) +
                     NodeRecord("MODEL", "c", "a", kHalf, {});
  WriteAll(Path("MODEL.220"), file);
  WriteAll(Path("MODEL.FML"), FormulaRecord("h") + FormulaRecord("a+b+c") + FormulaRecord("MODEL"));
  WriteAll(Path("MODEL.RAN"),
           VariableRecord("a", 3) + VariableRecord("b", 3) + VariableRecord("c", 3));
  uint8_t kind = 0;
  ASSERT_EQ(DOStoTSMObjects(Path("MODEL.220").c_str(), &kind), 3);
  EXPECT_EQ(kind, ObjDependenceNode);
  // Dependence files give the old node layout, TDepNodeV1, not the design-2 nodes that SyncNodes
  // makes.
  EXPECT_FALSE(IsNodeDesign2());
  const auto* a = static_cast<const TDepNodeV1*>(GetNode(1));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(int{a->childCount}, 2);
  EXPECT_EQ(a->u.children[0], 2);
  EXPECT_EQ(a->u.children[1], 3);
  EXPECT_EQ(int{a->typeBits}, 2);
  kind = ObjFormula;
  // The formula and variable files are found through the model name the node records carry, MODEL.
  EXPECT_EQ(DOStoTSMObjects(nullptr, &kind), 1);
  kind = ObjRandomVariable;
  EXPECT_EQ(DOStoTSMObjects(nullptr, &kind), 3);

  const std::string path = Path("model.tsm");
  // Seven entries are written: three nodes, one formula and three variables. Reading the file back
  // gives the same seven, still in the old layout.
  ASSERT_EQ(WriteTSMFile(path.c_str()), 7);
  EXPECT_LT(At<double>(ReadAll(path), 4), 2.0);
  ASSERT_TRUE(Init_data());
  ASSERT_EQ(LoadTSMFile(path.c_str(), TsmOpen), 7);
  EXPECT_FALSE(IsNodeDesign2());
  ASSERT_EQ(GetNumberOfDepNodes(true), 3);
  const auto* b = static_cast<const TDepNodeV1*>(GetNode(2));
  EXPECT_EQ(tesmira::ShortStringView(b->parentName), "a");
  EXPECT_EQ(double{b->rankCorr}, 0.5);
  EXPECT_EQ(int{static_cast<const TDepNodeV1*>(GetNode(1))->childCount}, 2);
  EXPECT_EQ(GetNumberOfRandomVariables(), 3);

  // A model of new-layout nodes takes no old-layout nodes.
  ASSERT_TRUE(Init_data());
  AddVariable("x");
  SyncNodes();
  kind = 0;
  // Once SyncNodes has given the model new-layout nodes, the old-layout file adds none and the
  // model keeps its one node.
  EXPECT_EQ(ImportADOSFile(Path("MODEL.220").c_str(), &kind), 0);
  EXPECT_TRUE(IsNodeDesign2());
  EXPECT_EQ(GetNumberOfDepNodes(true), 1);
}

// The notes the last import left, as "kind|first|second".
std::vector<std::string> Notes() {
  std::vector<std::string> notes;
  for (int n = 1; n <= GetLegacyImportNotesNumber(); ++n) {
    char first[256], second[256];
    // In these tests kind 1 marks a damaged or dropped part, 2 a changed name, 3 a refused name
    // and 4 a missing file. Notes are numbered from 1.
    const int kind = GetLegacyImportNote(n, first, second);
    notes.push_back(std::to_string(kind) + "|" + first + "|" + second);
  }
  return notes;
}

// A damaged file keeps the objects before its first bad record, and the
// note names the file, the record, and what was left.
TEST_F(LegacyImportTest, DamagedFilesKeepWhatWasReadAndSaySo) {
  const std::string ran = VariableRecord("a", 1) + VariableRecord("b", 1) + VariableRecord("c", 1);
  // Takes the bytes by value, so each case damages its own copy.
  auto flip = [](std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  std::string longText =
      FormulaRecord("h") + FormulaRecord(":f:x+1") + FormulaRecord(":g:2") + FormulaRecord("MODEL");
  longText[256] = static_cast<char>(255);  // the length byte of :f:x+1 damaged
  const std::string fml =
      FormulaRecord("h") + FormulaRecord(":f:1") + FormulaRecord(":g:2") + FormulaRecord("VARS");
  const std::string dep = NodeRecord("MODEL", "a", "", kZero, {2, 3}) +
                          NodeRecord("MODEL", "b", "a", kHalf, {}) +
                          NodeRecord("MODEL", "c", "a", kHalf, {});
  struct Case {
    std::string file, bytes;
    int created;
    std::string note;
  };
  // Cuts and damaged bytes are placed by the record strides the expected record numbers show: 138
  // bytes for a variable, 256 for a formula and 875 for a node. A cut record counts as 1 record
  // not taken. In the variable and node files, damage inside a whole record counts that record and
  // the ones after it, so a bad record 2 of 3 gives 2.
  const Case cases[] = {
      {"M.RAN", ran.substr(0, ran.size() - 1), 2,
       "M.RAN|record 3 is cut short; 2 variables read, 1 record from there on not taken"},
      {"M.RAN", ran.substr(0, 138 + 1), 1,
       "M.RAN|record 2 is cut short; 1 variable read, 1 record from there on not taken"},
      {"M.RAN", ran.substr(0, 60), 0,
       "M.RAN|record 1 is cut short; 0 variables read, 1 record from there on not taken"},
      {"M.RAN", flip(ran, 138 + 1, 40), 1,
       "M.RAN|record 2 has a damaged name; 1 variable read, 2 records from there on not taken"},
      {"M.RAN", flip(flip(ran, 138 + 12, 10), 138 + 22, 30), 1,
       "M.RAN|record 2 has a damaged file name; 1 variable read, 2 records from there on not "
       "taken"},
      {"M.RAN", flip(flip(ran, 138 + 12, 10), 138 + 13, 7), 1,
       "M.RAN|record 2 has a damaged file name; 1 variable read, 2 records from there on not "
       "taken"},
      {"M.RAN", flip(ran, 2 * 138 + 37, 101), 2,
       "M.RAN|record 3 has a damaged description; 2 variables read, 1 record from there on not "
       "taken"},
      {"M.FML", fml.substr(0, 3 * 256 + 10), 2,
       "M.FML|record 4 is cut short; 2 formulas read, 1 record from there on not taken"},
      {"M.FML", fml.substr(0, 2 * 256 + 100), 1,
       "M.FML|record 3 is cut short; 1 formula read, 1 record from there on not taken"},
      {"M.FML", fml.substr(0, 100), 0,
       "M.FML|record 1 is cut short; 0 formulas read, 1 record from there on not taken"},
      {"M.FML", flip(fml, 3 * 256, 40), 2,
       "M.FML|record 4 has a damaged length; 2 formulas read, 1 record from there on not taken"},
      {"M.RAN", "", 0, "M.RAN|it is empty; 0 variables read"},
      {"M.FML", "", 0, "M.FML|it is empty; 0 formulas read"},
      {"M.DEP", "", 0, "M.DEP|it is empty; 0 nodes read"},
      {"M.FML", longText, 0,
       "M.FML|record 2 has a damaged length; 0 formulas read, 2 records from there on not taken"},
      {"M.DEP", dep.substr(0, 2 * 875 + 500), 2,
       "M.DEP|record 3 is cut short; 2 nodes read, 1 record from there on not taken"},
      {"M.DEP", dep.substr(0, 875 + 11), 1,
       "M.DEP|record 2 is cut short; 1 node read, 1 record from there on not taken"},
      {"M.DEP", flip(dep, 875 + 652, 60), 1,
       "M.DEP|record 2 has a damaged parent name; 1 node read, 2 records from there on not "
       "taken"},
      {"M.DEP", flip(dep, 875 + 663, static_cast<char>(0x90)), 1,
       "M.DEP|record 2 has a correlation outside [-1, 1]; 1 node read, 2 records from there on "
       "not taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ASSERT_TRUE(Init_data());
    WriteAll(Path(c.file), c.bytes);
    uint8_t kind = 0;
    EXPECT_EQ(ImportADOSFile(Path(c.file).c_str(), &kind), c.created);
    // The last note says where the reading ended (a node's children in the
    // part lost are said before it).
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes().back(), "1|" + c.note);
    // The objects before the bad record are whole.
    if (c.file == "M.RAN" && c.created > 0) {
      const TExtendedRandomVariable* a = Fetch_extended_random_variable(0, "a");
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(int{a->distribution.distType}, DistUniform);
      EXPECT_EQ(double{a->distribution.u.params[1]}, 3.0);
    }
    if (c.file == "M.FML" && c.created > 0) {
      // Every cut formula case that keeps a formula keeps :f:1 first, whose text is 1.
      EXPECT_EQ(tesmira::ShortStringView(GetUDF(0)->text), "1");
    }
  }
  // A formula file cut short has lost its last record: the variables are
  // looked for under the formula file's own name.
  ASSERT_TRUE(Init_data());
  // Cutting at 3*256+10 loses the VARS trailer, so the null-name variable import falls back to
  // M.RAN and reads all 3 of its variables.
  WriteAll(Path("M.FML"), fml.substr(0, 3 * 256 + 10));
  WriteAll(Path("M.RAN"), ran);
  uint8_t kind = 0;
  ASSERT_EQ(ImportADOSFile(Path("M.FML").c_str(), &kind), 2);
  kind = ObjRandomVariable;
  EXPECT_EQ(ImportADOSFile(nullptr, &kind), 3);
  // Counting a damaged file notes nothing and leaves the last notes.
  kind = LegacyCountOnly;
  WriteAll(Path("N.RAN"), ran.substr(0, 100));
  // Counting a file cut inside its first record returns 0 and adds no note, so only the note from
  // the cut formula file remains.
  EXPECT_EQ(ImportADOSFile(Path("N.RAN").c_str(), &kind), 0);
  EXPECT_EQ(Notes().size(), 1u);
}

// A model read as the workbench reads it (its dependence file, then its
// formula file, then the variable file that one names): an intact variable
// file arrives whatever became of the formula file, and a file that is
// missing is said with what the model lacks for it.
TEST_F(LegacyImportTest, EveryIntactFileOfAModelArrives) {
  // Each case starts from a two-node MODEL.DEP and varies the formula file and where the two
  // variables are written. The notes list must match as a whole, so a case that expects no note
  // fails on any extra one.
  const std::string ran = VariableRecord("a", 3) + VariableRecord("b", 3);
  std::string damagedFirst = FormulaRecord("h") + FormulaRecord(":f:a+1") + FormulaRecord("VARS");
  damagedFirst[256] = static_cast<char>(255);  // the length byte of the first formula
  struct Case {
    const char* what;
    std::string fml;      // empty: no formula file
    const char* ranFile;  // nullptr: no variable file
    int variables;
    std::vector<std::string> notes;
  };
  // Because the records are of one size, the trailer is still found after a damaged length and
  // VARS.RAN is read. Missing files give kind 4 notes that say what the model lacks.
  const Case cases[] = {
      {"no formula", FormulaRecord("h") + FormulaRecord("VARS"), "VARS.RAN", 2, {}},
      // The records are of one size: the last one still names the variables.
      {"damaged at its first formula",
       damagedFirst,
       "VARS.RAN",
       2,
       {"1|MODEL.FML|record 2 has a damaged length; 0 formulas read, 1 record from there on not "
        "taken"}},
      {"no formula file", "", "MODEL.RAN", 2, {"4|MODEL.FML|the model has no formulas"}},
      {"no file at all",
       "",
       nullptr,
       0,
       {"4|MODEL.FML|the model has no formulas", "4|MODEL.RAN|the model has no variables"}},
      {"the named variable file missing, the model's own there",
       FormulaRecord("h") + FormulaRecord(":f:a+b") + FormulaRecord("GONE"),
       "MODEL.RAN",
       2,
       {"4|GONE.RAN|MODEL.FML names it as the model's variable file; the variables were read "
        "from MODEL.RAN"}},
      {"cut inside the record naming the variable file",
       (FormulaRecord("h") + FormulaRecord(":f:a+b") + FormulaRecord("VARS")).substr(0, 600),
       "VARS.RAN",
       0,
       {"1|MODEL.FML|record 3 is cut short; 1 formula read, 1 record from there on not taken",
        "4|MODEL.RAN|the model has no variables"}},
      {"the named variable file missing",
       FormulaRecord("h") + FormulaRecord(":f:a+b") + FormulaRecord("GONE"),
       "VARS.RAN",
       0,
       {"4|GONE.RAN|MODEL.FML names it as the model's variable file; the model has no "
        "variables"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Init_data());
    // All cases share one folder, so files left by an earlier case are removed first.
    for (const char* name : {"MODEL.FML", "MODEL.RAN", "VARS.RAN"})
      std::filesystem::remove(Path(name));
    WriteAll(Path("MODEL.DEP"),
             NodeRecord("MODEL", "a", "", kZero, {2}) + NodeRecord("MODEL", "b", "a", kHalf, {}));
    if (!c.fml.empty()) WriteAll(Path("MODEL.FML"), c.fml);
    if (c.ranFile) WriteAll(Path(c.ranFile), ran);
    uint8_t kind = 0;
    // The node file is intact in every case and gives its 2 nodes. The result of the formula
    // import is not checked, only that it keeps its kind.
    ASSERT_EQ(DOStoTSMObjects(Path("MODEL.DEP").c_str(), &kind), 2);
    kind = ObjFormula;
    DOStoTSMObjects(nullptr, &kind);
    ASSERT_EQ(kind, ObjFormula);
    kind = ObjRandomVariable;
    // When the trailer is lost, or names a file that is absent, the variables are looked for as
    // MODEL.RAN. VARS.RAN beside it is not taken, which is why two cases read 0.
    EXPECT_EQ(DOStoTSMObjects(nullptr, &kind), c.variables);
    EXPECT_EQ(GetNumberOfRandomVariables(), c.variables);
    EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), c.variables);
    EXPECT_EQ(Notes(), c.notes);
  }
}

TEST_F(LegacyImportTest, ChildIndexesOutsideTheFileAreDroppedAndSaid) {
  // Of a's children 2, 7 and -3, only 2 is a record of this three-record file. c declares 120
  // children while its record gives none, so the 99 slots read hold 0, which is outside the file
  // too.
  WriteAll(Path("M.DEP"), NodeRecord("MODEL", "a", "", kZero, {2, 7, -3}) +
                              NodeRecord("MODEL", "b", "a", kHalf, {}) +
                              NodeRecord("MODEL", "c", "", kZero, {}, 120));
  uint8_t kind = 0;
  ASSERT_EQ(ImportADOSFile(Path("M.DEP").c_str(), &kind), 3);
  const auto* a = static_cast<const TDepNodeV1*>(GetNode(1));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(int{a->childCount}, 1);
  // A note lists at most five dropped indexes and ends with ... when there are more.
  EXPECT_EQ(Notes(), (std::vector<std::string>{
                         "1|M.DEP|record 1 (node a) names 2 children outside the file (7, -3); "
                         "those links were dropped",
                         "1|M.DEP|record 3 (node c) declares 120 children, at most 99 are read; "
                         "names 99 children outside the file (0, 0, 0, 0, 0, ...); those links "
                         "were dropped"}));
}

// A name holding a letter no name may hold never takes the name of another
// object of the model's files: "a<BEL>b" becomes "a_b1" beside the file's
// own "a_b", in the nodes as in the variables.
TEST_F(LegacyImportTest, ChangedNamesStayClearOfTheFilesOwnNames) {
  // The second a_b record gets its own parameters, so the checks below can tell it apart from the
  // renamed variable.
  const std::array<Real48, 4> zeroTwo = {kZero, Real48{0x82, 0, 0, 0, 0, 0}, kZero, kZero};
  WriteAll(Path("MODEL.DEP"), NodeRecord("MODEL", "a\ab", "", kZero, {2}) +
                                  NodeRecord("MODEL", "a_b", "a\ab", kHalf, {}));
  WriteAll(Path("MODEL.FML"),
           FormulaRecord("h") + FormulaRecord(":s/t:a_b*2") + FormulaRecord("MODEL"));
  // MODEL.RAN holds four records: a\ab with code 3, a_b with code 1, and s_t twice. The second s_t
  // is refused, so 3 variables are made.
  WriteAll(Path("MODEL.RAN"), VariableRecord("a\ab", 3) + VariableRecord("a_b", 1, zeroTwo) +
                                  VariableRecord("s_t", 3) + VariableRecord("s_t", 3));
  uint8_t kind = 0;
  ASSERT_EQ(DOStoTSMObjects(Path("MODEL.DEP").c_str(), &kind), 2);
  kind = ObjFormula;
  ASSERT_EQ(DOStoTSMObjects(nullptr, &kind), 1);
  kind = ObjRandomVariable;
  ASSERT_EQ(DOStoTSMObjects(nullptr, &kind), 3);
  const TExtendedRandomVariable* ab = Fetch_extended_random_variable(0, "a_b");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(int{ab->distribution.distType}, DistUniform);
  EXPECT_EQ(double{ab->distribution.u.params[1]}, 2.0);
  const TExtendedRandomVariable* ab1 = Fetch_extended_random_variable(0, "a_b1");
  ASSERT_NE(ab1, nullptr);
  EXPECT_EQ(int{ab1->distribution.distType}, DistNormal);
  EXPECT_EQ(tesmira::ShortStringView(static_cast<const TDepNodeV1*>(GetNode(1))->varName), "a_b1");
  EXPECT_EQ(tesmira::ShortStringView(static_cast<const TDepNodeV1*>(GetNode(2))->parentName),
            "a_b1");
  // The formula read before the variables keeps clear of their names too.
  EXPECT_EQ(tesmira::ShortStringView(GetUDF(0)->name), "s_t1");
  EXPECT_NE(Fetch_extended_random_variable(0, "s_t"), nullptr);
  // A single rename note covers a\ab in the nodes and the variables alike. The slash in s/t is
  // replaced the same way, and the repeated s_t gives a kind 3 note.
  EXPECT_EQ(Notes(),
            (std::vector<std::string>{"2|a\ab|a_b1", "2|s/t|s_t1", "3|s_t|the name is in use"}));
}

}  // namespace

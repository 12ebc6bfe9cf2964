// Sequences of calls into the exported model interface on an opened model.
// A small model (four variables, two formulas, a dependence tree) is written
// once; every input opens it and is read as a list of calls: one byte picks
// the call, the bytes after it its indexes, names, distribution types and
// parameters. Names come from a small alphabet so that they meet the model's.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "model_builder.h"
#include "tesmira/distributions.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"

namespace {

// A cursor over the input: each reader takes the next bytes, and past the end Byte gives 0, so a
// short input reads as if it were padded with zeros.
class TCalls {
 public:
  TCalls(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Read as signed, a byte gives -128 to 127, so indexes and kinds also come negative; 0xFF gives
  // -1.
  int32_t Small() { return static_cast<int32_t>(static_cast<int8_t>(Byte())); }
  double Number() {
    // The next eight bytes, the first the lowest.
    uint64_t bits = 0;
    // Eight bytes become a double, the lowest first, so any bit pattern can come, NaN and the
    // infinities included; 00 00 00 00 00 00 F0 3F gives 1.0.
    for (int k = 0; k < 8; ++k) bits |= uint64_t{Byte()} << (8 * k);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string Name() {
    static const char kLetters[] = "abcfgxyz_01 A";
    // Up to five letters, the empty name included, each one a byte modulo the 13 letters (sizeof
    // also counts the terminator).
    const int length = Byte() % 6;
    std::string s;
    for (int k = 0; k < length; ++k) s += kLetters[Byte() % (sizeof kLetters - 1)];
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Builds and writes the model file once; the model is released afterwards, so every input starts
// from the file alone.
std::string ModelFile() {
  std::string dir = "/tmp/tesmira_fuzz_calls_" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/m.tsm";
  Init_data();
  SetModelFileName(path.c_str());
  example::AddVariable("a", DistNormal, 0, 1);
  example::AddVariable("b", DistUniform, 0, 1);
  example::AddVariable("c", DistExponential, 1);
  example::AddVariable("x", DistNormal, 2, 3);
  example::AddFormula("f", "a+b*c");
  example::AddFormula("g", "f/x");
  example::Link("a", "b", 0.5, CopulaNormal);
  example::Link("a", "c", -0.3, CopulaNormal);
  // The objects enter the file's directory as the demo registers them.
  for (int k = 1; k <= GetNumberOfRandomVariables(); ++k)
    Create_TSMObject(ObjRandomVariable, GetRanVar(k));
  // The loops follow the getters' own numbering as it is used here: variables from 1 to their
  // count, formulas from 0 up to but not including theirs.
  for (int k = 0; k < GetNumberOfFormulas(); ++k) Create_TSMObject(ObjFormula, GetUDF(k));
  Update_TSMObjects(ObjDependenceNode);
  WriteTSMFile(path.c_str());
  End_data();
  return path;
}

void Call(TCalls& in) {
  // One byte modulo 20 picks the call, and each case reads its bytes in a fixed order, so an input
  // replays the same calls.
  switch (in.Byte() % 20) {
    case 0: (void)Variable_exists(in.Name().c_str()); break;
    case 1: (void)UDF_exists(in.Name().c_str()); break;
    case 2: (void)Node_exists(in.Name().c_str()); break;
    case 3: {
      int32_t kind = in.Small();
      (void)Object_exists(in.Name().c_str(), &kind);
      break;
    }
    case 4: {
      const int32_t index = in.Small();
      (void)Fetch_extended_random_variable(index, in.Name().c_str());
      break;
    }
    case 5: {
      const int32_t index = in.Small();
      (void)Fetch_UDF(index, in.Name().c_str());
      break;
    }
    case 6:
      (void)GetRanVar(in.Small());
      (void)GetNode(in.Small());
      (void)GetUDF(in.Small());
      break;
    case 7: {
      const std::string name = in.Name();
      // The type byte modulo 12 gives 0 to 11; the four numbers can be any doubles.
      const int type = in.Byte() % 12;
      example::AddVariable(name, type, in.Number(), in.Number(), in.Number(), in.Number());
      break;
    }
    case 8: {
      const TExtendedRandomVariable* rv = GetRanVar(in.Small());
      if (!rv) break;
      // A copy of an existing record, with its type and one of its four parameters changed, goes
      // back through Update; an empty name is passed as null.
      TExtendedRandomVariable copy = *rv;
      copy.distribution.distType = static_cast<uint8_t>(in.Byte() % 12);
      copy.distribution.u.params[in.Byte() % 4] = in.Number();
      TExtendedRandomVariable* out = nullptr;
      const std::string name = in.Name();
      (void)Update_extended_random_variable(&copy, &out, name.empty() ? nullptr : name.c_str(),
                                            in.Byte() & 1);
      break;
    }
    case 9:
      if (TExtendedRandomVariable* rv = GetRanVar(in.Small()))
        (void)Delete_extended_random_variable(rv, in.Byte() & 1);
      break;
    case 10: {
      const std::string name = in.Name();
      // The text joins two names with '+', so a formula may name objects that exist or ones that
      // do not, or be '+' alone.
      const std::string text = in.Name() + "+" + in.Name();
      example::AddFormula(name, text);
      break;
    }
    case 11: {
      const TUdf* f = GetUDF(in.Small());
      if (!f) break;
      TUdf copy = *f;
      example::SetName(copy.text, 255, in.Name() + "*" + in.Name());
      TUdf* out = nullptr;
      const std::string name = in.Name();
      (void)Update_UDF(&copy, &out, name.empty() ? nullptr : name.c_str());
      break;
    }
    case 12:
      if (TUdf* f = GetUDF(in.Small())) (void)Delete_UDF(f);
      break;
    case 13: {
      const std::string parent = in.Name();
      const std::string child = in.Name();
      // Only names of existing variables are linked; the correlation, Small()/128, lies from -1 to
      // 127/128, and the copula byte is taken modulo 8.
      if (Variable_exists(parent.c_str()) > 0 && Variable_exists(child.c_str()) > 0)
        example::Link(parent, child, static_cast<double>(in.Small()) / 128.0, in.Byte() % 8);
      break;
    }
    case 14: {
      const int32_t i = in.Small(), j = in.Small();
      (void)Swap_TSMObjects(i, j, in.Small());
      break;
    }
    case 15: {
      const int32_t n = in.Small(), kind = in.Small();
      (void)Mark_TSMObjectSelected(n, kind, in.Byte() & 1);
      break;
    }
    case 16: {
      const int32_t n = in.Small(), kind = in.Small();
      if (void* object = Get_TSMObject(n, kind)) {
        char name[256] = {};
        Get_TSMObjectName(kind, object, name);
        (void)Get_TSMObjectIndex(object, kind);
        (void)Fetch_TSMObject(object);
      }
      break;
    }
    case 17:
      (void)ScanDuplicateNames();
      (void)Update_TSMObjects(in.Small());
      break;
    case 18:
      (void)GetNumberOfRandomVariables();
      (void)GetNumberOfFormulas();
      (void)GetNumberOfDepNodes(in.Byte() & 1);
      (void)Get_TSMObjectsNumber(in.Small());
      (void)Get_TSMObjectEntry(in.Small());
      break;
    case 19: (void)IsSelectedTSMObject(in.Small(), in.Small()); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The model file is written on the first input only; each input reopens it, makes its calls only
  // when the load returns a positive value, and releases the model afterwards.
  static const std::string model = ModelFile();
  Init_data();
  if (LoadTSMFile(model.c_str(), TsmOpen) > 0) {
    TCalls in(data, size);
    // At most 200 calls, so a long input cannot run on without end.
    for (int calls = 0; in.More() && calls < 200; ++calls) Call(in);
  }
  End_data();
  return 0;
}

// Records of the old DOS model files, written byte by byte as the old
// program wrote them: variables (".RAN"), formulas (".FML") and dependence
// nodes (".DEP").
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace legacy_records {

constexpr std::size_t kVariableSize = 138;
constexpr std::size_t kFormulaSize = 256;
constexpr std::size_t kNodeSize = 875;

using Real48 = std::array<uint8_t, 6>;
constexpr Real48 kOne = {0x81, 0, 0, 0, 0, 0};            // 1.0
constexpr Real48 kMinusThree = {0x82, 0, 0, 0, 0, 0xC0};  // -3.0
constexpr Real48 kThree = {0x82, 0, 0, 0, 0, 0x40};       // 3.0
constexpr Real48 kHalf = {0x80, 0, 0, 0, 0, 0};           // 0.5
constexpr Real48 kZero = {0, 0, 0, 0, 0, 0};

// The 6-byte real of a value that has one (at most 40 significant bits, a
// binary exponent inside the byte's range): exponent byte with bias 129,
// the 39 bits after the implicit leading 1, the sign in the top bit.
inline Real48 ToReal48(double value) {
  Real48 r = kZero;
  if (value == 0.0) return r;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  r[0] = static_cast<uint8_t>(exponent + 128);
  auto bits = static_cast<uint64_t>(std::ldexp(fraction * 2.0 - 1.0, 39));
  for (std::size_t k = 1; k < 6; ++k, bits >>= 8) r[k] = static_cast<uint8_t>(bits & 0xFF);
  if (value < 0) r[5] = static_cast<uint8_t>(r[5] | 0x80);
  return r;
}

inline void PutShort(std::string& rec, std::size_t offset, const std::string& text) {
  rec[offset] = static_cast<char>(text.size());
  rec.replace(offset + 1, text.size(), text);
}

inline void PutReal(std::string& rec, std::size_t offset, const Real48& r) {
  rec.replace(offset, 6, reinterpret_cast<const char*>(r.data()), 6);
}

inline std::string VariableRecord(const std::string& name, int code,
                                  std::array<Real48, 4> p = {kOne, kThree, kZero, kZero},
                                  const std::string& description = "") {
  std::string rec(kVariableSize, '\0');
  PutShort(rec, 1, name);
  rec[12] = static_cast<char>(code);
  for (int k = 0; k < 4; ++k) PutReal(rec, 13 + 6 * k, p[static_cast<std::size_t>(k)]);
  PutShort(rec, 37, description);
  return rec;
}

// A variable of code 10 or 12: its file's base name and extension part.
inline std::string FileVariableRecord(const std::string& name, int code, const std::string& base,
                                      const std::string& extension,
                                      const std::string& description = "") {
  std::string rec = VariableRecord(name, code, {kZero, kZero, kZero, kZero}, description);
  PutShort(rec, 13, base);
  PutShort(rec, 22, extension);
  return rec;
}

inline std::string FormulaRecord(const std::string& text) {
  std::string rec(kFormulaSize, '\0');
  PutShort(rec, 0, text);
  return rec;
}

inline std::string NodeRecord(const std::string& model, const std::string& name,
                              const std::string& parent, const Real48& corr,
                              const std::vector<int16_t>& children, int declared = -1,
                              int copula = 2) {
  std::string rec(kNodeSize, '\0');
  PutShort(rec, 0, model);
  PutShort(rec, 10, name);
  PutShort(rec, 652, parent);
  PutReal(rec, 663, corr);
  rec[669] = static_cast<char>(declared >= 0 ? declared : static_cast<int>(children.size()));
  rec[670] = static_cast<char>(copula);
  for (std::size_t k = 0; k < children.size() && k < 99; ++k)
    std::memcpy(rec.data() + 671 + 2 * k, &children[k], 2);
  return rec;
}

}  // namespace legacy_records

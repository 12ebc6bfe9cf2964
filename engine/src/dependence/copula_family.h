// The copula families as units of their own. Each family's unit holds its
// rank map, the bounds of its parameter, its conditional distribution
// h(v | u) and the inverse, and for Clayton and Gumbel the turns that make
// its four type codes:
//
//   unit                    family               type codes
//   copula_frank.cpp        Frank                0
//   copula_band.cpp         diagonal band        1
//   copula_tables.cpp       minimum information  2 (drawn from its tables)
//   copula_elliptical.cpp   elliptical           3
//   copula_normal.cpp       normal               4
//   copula_clayton.cpp      Clayton              5..8
//   copula_gumbel.cpp       Gumbel               9..12
//
// A type code (CopulaFrank ... CopulaGumbel + 3 of tesmira/records.h) is
// turned into its TCopulaType once, by CopulaTypeOf; a sampler keeps the
// entry for its link and calls its functions for every sample, so that no
// sample compares type codes. The functions of copulas.h that take a type
// code look the entry up on every call and forward to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "tesmira/records.h"  // CopulaFrank ... CopulaGumbel

namespace tesmira {

// How a base copula is turned (copulas.h): survival (180 degrees), 90 or 270 degrees.
enum class TCopulaTurn : uint8_t { None, Survival, Deg90, Deg270 };

// The turns of one type code: the one for a positive parameter and the one
// for a negative parameter (and for NaN).
struct TCopulaTurns {
  TCopulaTurn positive, negative;
};

// The turn of a parameter.
inline TCopulaTurn TurnOf(TCopulaTurns turns, double p) {
  return p > 0.0 ? turns.positive : turns.negative;
}

// The turn applied to a base h (or to a base inverse, which turns the same
// way): survival 1 - hB(1 - v | 1 - u), 90 degrees hB(v | 1 - u), 270
// degrees 1 - hB(1 - v | u).
template <typename H>
double TurnedH(TCopulaTurn turn, H base, double v, double u, double q) {
  switch (turn) {
    case TCopulaTurn::Survival: return 1.0 - base(1.0 - v, 1.0 - u, q);
    case TCopulaTurn::Deg90: return base(v, 1.0 - u, q);
    case TCopulaTurn::Deg270: return 1.0 - base(1.0 - v, u, q);
    default: return base(v, u, q);
  }
}

// The turns whose u is 1 - u, and whose t (and result) is 1 - t.
inline bool TurnFlipsU(TCopulaTurn turn) {
  return turn == TCopulaTurn::Survival || turn == TCopulaTurn::Deg90;
}
inline bool TurnFlipsT(TCopulaTurn turn) {
  return turn == TCopulaTurn::Survival || turn == TCopulaTurn::Deg270;
}

// x limited to [0, 1]; NaN gives 0.
inline double CopulaClamp01(double x) {
  if (x > 1.0) return 1.0;
  if (x >= 0.0) return x;
  return 0.0;
}

// The floating-point faults that an h finds in its own arithmetic.
enum class TCopulaFault : uint8_t { None, ZeroDivide, Overflow, InvalidOp };

// v = h^-1(t | u) of a type with parameter p, t and u in [0, 1].
using TCopulaInverse = double (*)(double t, double u, double p);
// h(v | u) of a type with parameter p, none of the three NaN; a fault met on
// the way is set in fault.
using TCopulaH = double (*)(double v, double u, double p, TCopulaFault& fault);

// How a chain of a family's conditional inverses runs in the copula solve:
// through the type's inverse; given ln u as well (Clayton); or holding
// -ln v between its links, four chains side by side (Gumbel).
enum class TCopulaChain : uint8_t { Inverse, GivenLogU, HeldLogs };

// What the vine solve and the vine samplers ask of a family, so that they
// ask its row and compare no family.
struct TCopulaVineTraits {
  // The canonical vine solve reaches a matrix's cells with it (the normal
  // copula needs no solve; the minimum-information one has no conditional
  // inverse for a canonical vine).
  bool solved = false;
  // The rank map gives the rank correlation in law (within 1e-5), so a
  // first-tree pair takes its cell as it is; false for a fitted map, whose
  // first tree is solved as the higher ones are.
  bool exactRankMap = true;
  TCopulaChain chain = TCopulaChain::Inverse;
  // The vine samplers draw by its conditional inverse (the normal copula's
  // vines are sampled as normal nets; the minimum-information one has none).
  bool vineInverse = false;
  // A quicker h(v | u) for the D-vine sampler's inner loop, finite or not
  // (then the type's h answers); null for none.
  double (*quickH)(double v, double u, double p) = nullptr;
};

// The building of a rank map's table (the Clayton and Gumbel maps tabulate
// Spearman's rho on their first use in a process, 0.6 to 0.9 s on a busy
// machine), for a caller that must answer a Stop meanwhile: rows row
// computations, row(k) for k = 0 .. rows - 1 on any thread in any order,
// then keep(), from which on the map answers from the table. A build given
// up before keep() leaves no table behind: the next use builds it whole.
// rows is 0 when the map has its table already.
struct TRankMapBuild {
  int rows = 0;
  std::function<void(int k)> row;
  std::function<void()> keep;
};

struct TCopulaFamily {
  const char* name;
  // The rank map: the parameter for a rank correlation r in [-1, 1].
  double (*parameter)(double r);
  // The parameter of r = 0, and the least and greatest the map gives (to
  // rounding).
  double independence, lowest, highest;
  // The family's word in a fault message ("FF_frank"); empty for most.
  const char* faultWord;
  // The family's reach: the largest |r| whose parameter its h and inverse
  // follow (1 for most). Trees, vines and the matrices' solve all ask it
  // (CopulaReach, copula_reach.h).
  double (*reach)();
  TCopulaVineTraits vine;
  // The building of the rank map's table; null for a map without one.
  TRankMapBuild (*tableBuild)();
};

// One type code: its family, its turns and its functions.
struct TCopulaType {
  int code;
  const TCopulaFamily* family;
  TCopulaTurns turns;  // None for both signs in the families without turns
  TCopulaInverse inverse;
  TCopulaH h;  // nullptr: no h (ConditionalCdf gives 0)
  // The code of the type whose h conditions on the other argument: h(u | v)
  // of C(u, v) is h(u | v) of the mirror's C(v, u). Itself for the symmetric
  // copulas and the survival turns; the 90 and 270 degree turns are each
  // other's mirror.
  int mirror;

  // ConditionalInverse and ConditionalCdf of copulas.h for this type.
  double Inverse(double p, double u, double t) const {
    return inverse(CopulaClamp01(t), CopulaClamp01(u), p);
  }
  double Cdf(double p, double u, double v) const;
};

// The entry of a type code; nullptr for a code outside 0..12.
const TCopulaType* CopulaTypeOf(int code);

// The turns of a type code handed to a family's functions that take a code
// (ClaytonVariantH ...): the code's own when it is one of the family's;
// otherwise none for a positive parameter and 90 degrees for a negative one.
TCopulaTurns TurnsOfCode(const TCopulaFamily& family, int code);

// The entries and families the units define.
extern const TCopulaFamily kFrankFamily, kBandFamily, kMinInfoFamily, kEllipticalFamily,
    kNormalFamily, kClaytonFamily, kGumbelFamily;
extern const TCopulaType kFrankType, kBandType, kMinInfoType, kEllipticalType, kNormalType;
extern const std::array<TCopulaType, 4> kClaytonTypes, kGumbelTypes;

// ---- for the units ----------------------------------------------------------------

// The rank map of the families whose parameter is the rank correlation itself.
inline double RankItself(double r) { return r; }

// The reach of the families that follow every rank correlation.
inline double WholeReach() { return 1.0; }

// An h without faults of its own as a TCopulaH.
template <double (*H)(double v, double u, double p)>
double FaultFreeH(double v, double u, double p, TCopulaFault&) {
  return H(v, u, p);
}

// The four type codes of a turned family (Clayton, Gumbel), first .. first
// + 3, from its h and inverse given the turns of the code (guards included):
// a turn for a positive parameter and one for a negative one,
//   first      none       270 degrees
//   first + 1  survival    90 degrees
//   first + 2  none        90 degrees
//   first + 3  survival   270 degrees
// each code instantiated with its own turns.
using TTurnedFunction = double (*)(TCopulaTurns turns, double x, double u, double p);

template <TTurnedFunction Inverse, TTurnedFunction H>
class TTurnedFamily {
  static constexpr TCopulaTurns kTurns[4] = {{TCopulaTurn::None, TCopulaTurn::Deg270},
                                             {TCopulaTurn::Survival, TCopulaTurn::Deg90},
                                             {TCopulaTurn::None, TCopulaTurn::Deg90},
                                             {TCopulaTurn::Survival, TCopulaTurn::Deg270}};

  template <int Variant>
  static double TypeInverse(double t, double u, double p) {
    return Inverse(kTurns[Variant], t, u, p);
  }
  template <int Variant>
  static double TypeH(double v, double u, double p, TCopulaFault&) {
    return H(kTurns[Variant], v, u, p);
  }
  template <int Variant>
  static constexpr TCopulaType Type(int first, const TCopulaFamily* family) {
    // The mirror of a variant turns the other way for a negative parameter.
    return {first + Variant,      family,         kTurns[Variant],
            TypeInverse<Variant>, TypeH<Variant>, first + (Variant + 2) % 4};
  }

 public:
  static constexpr std::array<TCopulaType, 4> Types(int first, const TCopulaFamily* family) {
    return {Type<0>(first, family), Type<1>(first, family), Type<2>(first, family),
            Type<3>(first, family)};
  }
};

}  // namespace tesmira

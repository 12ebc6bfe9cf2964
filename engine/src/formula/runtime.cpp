/*
 * Interprets a flat instruction program of double arithmetic for the formula evaluator. Link turns
 * every operand index into a pointer into the runtime's own vectors once, so the per-sample loop
 * only dereferences; those vectors must therefore not be resized between Link and Exec. Exec picks
 * one of four ExecMode instantiations from the run and check flags. Instructions share temps,
 * formula values, accumulators and the rejected, varyEnd and varyMore flags, and every failure
 * goes through Fail.
 */
#include "formula/runtime.h"

#include <cmath>

#include "distributions/special_functions.h"
#include "formula/compiler.h"

namespace tesmira::formula {

namespace {
// exp of any argument at or above this exceeds 1.7e38, so Exponential refuses such arguments.
const double kExpLimit = std::log(1.7e38);
// The margin used for divisors, logarithm arguments and how close an exponent must be to an
// integer.
constexpr double kTiny = 1e-9;
}  // namespace

// An unknown kind or an index outside its vector falls back to the shared zero, so a resolved
// pointer is never null.
const double* Runtime::Resolve(const Operand& op) {
  auto at = [](auto& v, int32_t i) -> decltype(&v[0]) {
    return (i >= 0 && static_cast<std::size_t>(i) < v.size()) ? &v[static_cast<std::size_t>(i)]
                                                              : nullptr;
  };
  const double* p = nullptr;
  switch (op.kind) {
    case OperandKind::Constant: p = at(constants, op.index); break;
    case OperandKind::Input: p = at(inputs, op.index); break;
    case OperandKind::Zero: p = &zero; break;
    case OperandKind::Formula: p = at(values, op.index); break;
    case OperandKind::Temp: p = at(temps, op.index); break;
  }
  return p ? p : &zero;
}

void Runtime::Link(Builder& builder, int formulaCount, int inputCount) {
  constants = builder.constants;
  inputs.assign(static_cast<std::size_t>(inputCount), 0.0);
  values.assign(static_cast<std::size_t>(formulaCount), 0.0);
  prevValues.assign(static_cast<std::size_t>(formulaCount), 0.0);
  // resize rather than assign keeps initial prev values already stored for existing formulas; only
  // new slots get 0.
  prevInitial.resize(static_cast<std::size_t>(formulaCount), 0.0);
  temps.assign(static_cast<std::size_t>(builder.tempCount), 0.0);
  spans = builder.texts;
  // Sized once here; each instruction's pargs points into this buffer, so it must not grow
  // afterwards.
  argPtrs.resize(builder.args.size());
  for (std::size_t i = 0; i < builder.args.size(); ++i) argPtrs[i] = Resolve(builder.args[i]);
  int accumulator = 0;
  for (Instr& in : builder.code) {
    in.pa = Resolve(in.a);
    in.pb = Resolve(in.b);
    in.pd = in.dst >= 0 && static_cast<std::size_t>(in.dst) < temps.size()
                ? &temps[static_cast<std::size_t>(in.dst)]
                : nullptr;
    // Store writes into the formula's value slot named by aux2 rather than a temp; an out-of-range
    // formula index writes into zero.
    if (in.op == Op::Store)
      in.pd = in.aux2 >= 0 && in.aux2 < formulaCount ? &values[static_cast<std::size_t>(in.aux2)]
                                                     : &zero;
    if (!in.pd) in.pd = &zero;
    in.pargs = in.argCount > 0 ? argPtrs.data() + in.argBegin : nullptr;
    // Sum and Prod instructions take accumulator slots in program order; once AccumulatorCount are
    // taken, the rest share the last slot.
    if (in.op == Op::Fn1 && (in.fn == FnSum || in.fn == FnProd)) {
      in.aux =
          static_cast<int16_t>(accumulator < AccumulatorCount ? accumulator : AccumulatorCount - 1);
      ++accumulator;
    }
  }
}

ExecResult Runtime::Fail(const Instr& in, std::string text) {
  if (text.size() > 255) text.resize(255);
  message = std::move(text);
  failedFormula = in.formula;
  return ExecResult::Failed;
}

std::string Runtime::FormulaLabel(int f) const {
  if (f < 0 || static_cast<std::size_t>(f) >= displayNames.size()) return {};
  const std::size_t k = static_cast<std::size_t>(f);
  // For formula 0 named x with text a+b this gives " in udf # 1 x : `a+b`".
  return " in udf # " + std::to_string(f + 1) + " " + displayNames[k] + " : `" + texts[k] + "`";
}

std::string Runtime::FormulaLabel(const Instr& in) const { return FormulaLabel(in.formula); }

// A formula's value past a double's range (or NaN) is no result: the
// sample files and Tesplore would hold "+Inf".
[[gnu::always_inline]] inline bool Runtime::Store(const Instr& in) {
  const double v = *in.pa;
  if (std::isfinite(v)) {
    *in.pd = v;
    return true;
  }
  Fail(in, std::string(std::isnan(v) ? "Not a number" : "Overflow: a value past a double's range") +
               FormulaLabel(in) +
               (sampleCounter > 0 ? " at sample " + std::to_string(sampleCounter) : ""));
  return false;
}

ExecResult Runtime::Exec(const Instr* begin, const Instr* end) {
  if (run) return check ? ExecMode<true, true>(begin, end) : ExecMode<true, false>(begin, end);
  return check ? ExecMode<false, true>(begin, end) : ExecMode<false, false>(begin, end);
}

// ---- the steps of ExecMode: one per instruction that can fail or keeps
// state; false when the evaluation fails (Fail has the message). Inlined
// into the interpreter's loop, which runs per sample.

template <bool Run, bool Check>
[[gnu::always_inline]] inline bool Runtime::Divide(const Instr& in) {
  // Check mode writes 0 and outside a run 1 stands in, so neither mode ever divides.
  if constexpr (Check) {
    *in.pd = 0;
  } else if constexpr (!Run) {
    *in.pd = 1;
  } else {
    const double b = *in.pb;
    // Divisors within 1e-9 of zero count as zero.
    if (std::fabs(b) > kTiny) {
      *in.pd = *in.pa / b;
      return true;
    }
    if (!condition0) {
      Fail(in, "Division by zero " + spans[static_cast<std::size_t>(in.text)] + FormulaLabel(in));
      return false;
    }
    // When condition0 is set, a zero divisor marks the sample rejected and 1 stands in; execution
    // goes on rather than stopping here.
    rejected = true;
    *in.pd = 1;
  }
  return true;
}

template <bool Run, bool Check>
[[gnu::always_inline]] inline bool Runtime::Power(const Instr& in) {
  if constexpr (Check) {
    *in.pd = 0;
  } else if constexpr (!Run) {
    *in.pd = 1;
  } else {
    const double a = *in.pa, b = *in.pb;
    // Zero raised to any power, including 0 or a negative one, gives 0.
    if (a > 0) {
      *in.pd = std::pow(a, b);
    } else if (a == 0) {
      *in.pd = 0;
    } else {
      // A negative base needs a near-integer exponent: (-2)^3.0000000001 is taken as (-2)^3 = -8,
      // while (-2)^0.5 fails.
      const double rb = std::nearbyint(b);
      if (!(std::fabs(b - rb) <= kTiny)) {
        Fail(in, "Incorrect operand of \"^\" operator " + FixedText(a, 6, 2));
        return false;
      }
      *in.pd = std::pow(a, rb);
    }
  }
  return true;
}

// Sqrt, Ln and Lg10 outside a run give 1; in a run a negative (Sqrt) or
// non-positive (Ln, Lg10) argument fails.
template <bool Run>
[[gnu::always_inline]] inline bool Runtime::Root(const Instr& in, double x, double& v) {
  if (!Run) {
    v = 1;
    return true;
  }
  if (x < 0) {
    Fail(in, "Negative argument of \"Sqrt\" function " + FixedText(x, 6, 2));
    return false;
  }
  v = std::sqrt(x);
  return true;
}

template <bool Run>
[[gnu::always_inline]] inline bool Runtime::Logarithm(const Instr& in, double x, double& v) {
  if (!Run) {
    v = 1;
    return true;
  }
  const bool natural = in.fn == FnLn;
  // Positive arguments at or below 1e-9 fail as well, not only zero and negatives.
  if (x <= kTiny) {
    Fail(in, std::string("Incorrect argument of \"") + (natural ? "Ln" : "Lg10") + "\" function " +
                 FixedText(x, 6, 2));
    return false;
  }
  v = natural ? std::log(x) : std::log10(x);
  return true;
}

[[gnu::always_inline]] inline bool Runtime::Exponential(const Instr& in, double x, double& v) {
  // This check has no Run parameter, so it applies in every mode except Check, which returns
  // before reaching it.
  if (x >= kExpLimit) {
    Fail(in, "Overflow: arg of \"Exp\" > " + FixedText(kExpLimit, 5, 2) + " " +
                 spans[static_cast<std::size_t>(in.text)]);
    return false;
  }
  v = std::exp(x);
  return true;
}

// Tg and Ctg: 1 outside a run; in a run a divisor (the cosine, the sine)
// next to zero fails.
template <bool Run>
[[gnu::always_inline]] inline bool Runtime::Tangent(const Instr& in, double x, double& v) {
  if (!Run) {
    v = 1;
    return true;
  }
  const bool tangent = in.fn == FnTg;
  const double divisor = tangent ? std::cos(x) : std::sin(x);
  // For Tg, x = pi/2 has a cosine near 6e-17 and fails, while the cosine of 1.5707 is about 1e-4
  // and passes.
  if (std::fabs(divisor) <= kTiny) {
    Fail(in, std::string("Overflow calculating \"") + (tangent ? "Tg" : "Ctg") + "\" function " +
                 spans[static_cast<std::size_t>(in.text)]);
    return false;
  }
  v = (tangent ? std::sin(x) : std::cos(x)) / divisor;
  return true;
}

// Sum and Prod: the accumulator of the instruction over the repetitions.
[[gnu::always_inline]] inline double Runtime::Accumulate(const Instr& in, double x) {
  // A Prod slot that is 0 on repetition 0 takes the first factor instead of multiplying: over
  // factors 2, 3, 4 in repetitions 0 to 2 a zeroed slot holds 2, 6, 24.
  double& acc = accumulators[in.aux];
  if (in.fn == FnSum)
    acc += x;
  else if (repetition == 0 && acc == 0)
    acc = x;
  else
    acc *= x;
  return acc;
}

// Prev and Prev0: the formula's value at the end of the previous sample
// (Prev: before the second sample, its initial value; Prev0: the argument).
[[gnu::always_inline]] inline double Runtime::Previous(const Instr& in, double x) const {
  // An instruction without a valid formula index returns its argument unchanged.
  if (in.aux2 < 0 || static_cast<std::size_t>(in.aux2) >= prevValues.size()) return x;
  const std::size_t f = static_cast<std::size_t>(in.aux2);
  // Once sampleCounter exceeds 1, both Prev and Prev0 read the value kept from the previous
  // sample.
  if (sampleCounter > 1) return prevValues[f];
  return in.fn == FnPrev ? prevInitial[f] : x;
}

template <bool Run, bool Check>
[[gnu::always_inline]] inline bool Runtime::Function1(const Instr& in) {
  if constexpr (Check) {
    *in.pd = 0;
    return true;
  }
  // absArg folds an absolute value into the instruction, so |x| needs no separate step.
  const double x = in.absArg ? std::fabs(*in.pa) : *in.pa;
  double v = x;
  bool ok = true;
  switch (in.fn) {
    case FnIdentity: break;
    case FnSq: v = x * x; break;
    case FnSrt: ok = Root<Run>(in, x, v); break;
    case FnExp: ok = Exponential(in, x, v); break;
    case FnLn:
    case FnLg10: ok = Logarithm<Run>(in, x, v); break;
    case FnSin: v = std::sin(x); break;
    case FnCos: v = std::cos(x); break;
    case FnTg:
    case FnCtg: ok = Tangent<Run>(in, x, v); break;
    case FnAtan: v = std::atan(x); break;
    case FnSum:
    case FnProd: v = Accumulate(in, x); break;
    case FnGam: v = static_cast<double>(GammaFunction(x)); break;
    case FnLgam: v = static_cast<double>(LogGamma(x)); break;
    case FnPrev:
    case FnPrev0: v = Previous(in, x); break;
    default: break;
  }
  // On failure the destination keeps its old value, and Fail already holds the message.
  if (ok) *in.pd = v;
  return ok;
}

// The table's value at the argument (0 without a table).
[[gnu::always_inline]] inline double Runtime::TableValue(const Instr& in) const {
  const double x = in.absArg ? std::fabs(*in.pa) : *in.pa;
  const DisTable* t = in.aux2 >= 0 && static_cast<std::size_t>(in.aux2) < tables.size()
                          ? tables[static_cast<std::size_t>(in.aux2)]
                          : nullptr;
  return t ? t->Value(x) : 0.0;
}

// VARY: 0 outside a run and in the first pass; else the repetition's value
// from start by step, noting whether another value follows.
template <bool Run>
[[gnu::always_inline]] inline bool Runtime::Vary(const Instr& in) {
  if (!Run || firstPass) {
    *in.pd = 0;
    return true;
  }
  const double start = *in.pargs[0], stop = *in.pargs[1], step = *in.pargs[2];
  // Requires step to move start toward stop with start and stop different; a zero step or a step
  // pointing away from stop fails.
  if ((start - stop) * step >= 0) {
    Fail(in, "Incorrect arguments for the \"VARY\" function " +
                 spans[static_cast<std::size_t>(in.text)]);
    return false;
  }
  *in.pd = start + step * repetition;
  const double next = start + step * (repetition + 1);
  // stop is inclusive: start 1, stop 2, step 0.5 gives 1, 1.5 and 2, and repetition 2 sets varyEnd
  // because 2.5 passes stop.
  if (!(step > 0 ? next <= stop : next >= stop))
    varyEnd = true;
  else
    varyMore = true;
  return true;
}

namespace {

// The largest (Max) or smallest (Min) of the instruction's arguments.
template <bool Largest>
[[gnu::always_inline]] inline double Extreme(const Instr& in) {
  // Needs at least one argument, since pargs[0] is always read. A NaN after the first argument
  // never replaces m because comparisons with NaN are false.
  double m = *in.pargs[0];
  for (int32_t i = 1; i < in.argCount; ++i)
    if (Largest ? *in.pargs[i] > m : *in.pargs[i] < m) m = *in.pargs[i];
  return m;
}

// I#{lo, x..., hi}: how many x lie in [lo, hi], or with a threshold (aux2)
// whether at least that many do.
[[gnu::always_inline]] inline double Indicator(const Instr& in) {
  const int32_t m = in.argCount - 2;
  // The first and last arguments are the bounds, both inclusive; for {0, 0.5, 2, 1} only 0.5 lies
  // in [0, 1], so the count is 1, and with aux2 = 2 the result is 0.
  const double lo = *in.pargs[0], hi = *in.pargs[in.argCount - 1];
  int32_t c = 0;
  for (int32_t i = 1; i <= m; ++i) {
    const double x = *in.pargs[i];
    if (lo <= x && x <= hi) ++c;
  }
  return in.aux2 == 0 ? c : (c >= in.aux2 ? 1.0 : 0.0);
}

}  // namespace

template <bool Run, bool Check>
ExecResult Runtime::ExecMode(const Instr* p, const Instr* end) {
  for (; p != end; ++p) {
    const Instr& in = *p;
    switch (in.op) {
      case Op::Add: *in.pd = Check ? 0.0 : *in.pa + *in.pb; break;
      case Op::Sub: *in.pd = Check ? 0.0 : *in.pa - *in.pb; break;
      case Op::Mul: *in.pd = Check ? 0.0 : *in.pa * *in.pb; break;
      case Op::Div:
        if (!Divide<Run, Check>(in)) return ExecResult::Failed;
        break;
      case Op::Pow:
        if (!Power<Run, Check>(in)) return ExecResult::Failed;
        break;
      case Op::Fn1:
        if (!Function1<Run, Check>(in)) return ExecResult::Failed;
        break;
      case Op::Table: *in.pd = Check ? 0.0 : TableValue(in); break;
      // Max, Min and Indicator have no Check branch and compute in every mode.
      case Op::Max: *in.pd = Extreme<true>(in); break;
      case Op::Min: *in.pd = Extreme<false>(in); break;
      case Op::Vary:
        if (!Vary<Run>(in)) return ExecResult::Failed;
        break;
      case Op::Indicator: *in.pd = Indicator(in); break;
      // An Error instruction fails in every mode, including Check and the first pass.
      case Op::Error: return Fail(in, spans[static_cast<std::size_t>(in.text)]);
      case Op::Store:
        // Only a run sample after the first pass refuses non-finite values; in every other case
        // the value is copied unchecked.
        if (Run && !Check && !firstPass) {
          if (!Store(in)) return ExecResult::Failed;
        } else {
          *in.pd = *in.pa;
        }
        break;
      case Op::Condition:
        // A condition value of exactly 0 rejects the sample and skips every later instruction; in
        // the first pass conditions never reject, so all formulas run.
        if (Run && !firstPass && *in.pa == 0) {
          rejected = true;
          return ExecResult::Rejected;
        }
        break;
    }
  }
  return ExecResult::Ok;
}

}  // namespace tesmira::formula

#pragma once

// The instruction sets the engine's wider builds use, each named once here, and
// the one question put to the processor about them.
//
// Everything else is built for the SSE2 that every x86-64 has. Two wider targets
// exist, neither with fused multiply-add (a fused multiply-add rounds once where
// the portable code rounds twice, so the bits would differ):
// - vector256, 256-bit vectors: a middle build of the FIR sums;
// - vector512, 512-bit vectors and 32 vector registers at every width: the
//   widest build of the FIR sums, and the fused filter chains, whose loops keep
//   their states in the larger register file.
// Code built for a wider target runs only where widestInstructionSet() says
// the processor has it.

// The targets, as GCC's target attribute and pragma read them.
#define LUSTRE_TARGET_VECTOR256 "avx2"
#define LUSTRE_TARGET_VECTOR512 "avx512f,avx512vl"

// A function built for the 512-bit target.
#define LUSTRE_VECTOR512 __attribute__ ((target (LUSTRE_TARGET_VECTOR512)))

// Everything between a begin and its end built for that target (the units of
// the wider FIR sums, and the headers that only wide builds may use).
#define LUSTRE_PRAGMA_TEXT(text) _Pragma (#text)
#define LUSTRE_PRAGMA(text) LUSTRE_PRAGMA_TEXT (text)
#define LUSTRE_BEGIN_VECTOR256 LUSTRE_PRAGMA (GCC push_options) LUSTRE_PRAGMA (GCC target (LUSTRE_TARGET_VECTOR256))
#define LUSTRE_BEGIN_VECTOR512 LUSTRE_PRAGMA (GCC push_options) LUSTRE_PRAGMA (GCC target (LUSTRE_TARGET_VECTOR512))
#define LUSTRE_END_TARGET LUSTRE_PRAGMA (GCC pop_options)

// A function or lambda the fused loops must not leave as a call: a call in a
// loop body spills the states the loop keeps in registers.
#define LUSTRE_ALWAYS_INLINE __attribute__ ((always_inline))

namespace lustre::dsp
{
enum class InstructionSet
{
    baseline,   // SSE2
    vector256,
    vector512
};

// The widest target this processor (and the system, which must save the wide
// registers) runs; asked once.
InstructionSet widestInstructionSet() noexcept;
}   // namespace lustre::dsp

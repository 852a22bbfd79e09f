#include "engine/primitives/InstructionSets.h"

namespace lustre::dsp
{
namespace
{
    InstructionSet askProcessor() noexcept
    {
        // __builtin_cpu_supports also checks that the system saves the wide registers.
        if (__builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0)
            return InstructionSet::vector512;
        if (__builtin_cpu_supports ("avx2") != 0)
            return InstructionSet::vector256;
        return InstructionSet::baseline;
    }
}   // namespace

InstructionSet widestInstructionSet() noexcept
{
    static const InstructionSet widest = askProcessor();
    return widest;
}
}   // namespace lustre::dsp

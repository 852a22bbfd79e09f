/*
 * Owns a fixed-size vector of parameters that starts out empty. setParam fills the slots, and
 * lookups by a bad index or of an empty slot fall back to the shared invalid parameter. The mark
 * methods set change bits on every filled slot, either on all of them or only on those carrying a
 * given flag.
 */
#include "params/parameters/ParamList.h"

// A negative count becomes 0, and every slot starts null until setParam fills it.
ParamList::ParamList (int countToUse) : count (std::max (0, countToUse)) { parameters.resize ((size_t) count); }

ParamList::~ParamList() = default;

std::unique_ptr<Parameter> ParamList::setParam (int index, std::unique_ptr<Parameter> parameter)
{
    if (! isValidIndex (index))
        return parameter;
    parameters[(size_t) index] = std::move (parameter);
    return nullptr;
}

Parameter* ParamList::getParamPointer (int index) const
{
    return isValidIndex (index) ? parameters[(size_t) index].get() : nullptr;
}

Parameter& ParamList::getParam (int index) const
{
    if (auto* parameter = getParamPointer (index))
        return *parameter;
    return Parameter::getInvalid();
}

void ParamList::buildDefaultSnapValues()
{
    for (const auto& parameter : parameters)
    {
        // An empty slot ends the walk early and leaves snapsReady false, so the slots after it get
        // no default snaps.
        if (parameter == nullptr)
            return;
        // Stepped parameters keep their own snap handling and are skipped here.
        if (parameter->getNumSteps() == 0)
            parameter->buildDefaultSnapValues();
    }
    snapsReady = true;
}

void ParamList::markAllChanged (uint32_t bits)
{
    for (const auto& parameter : parameters)
        if (parameter != nullptr)
            parameter->markChanged (bits);
}

void ParamList::markFlaggedChanged (uint32_t flags, uint32_t bits)
{
    for (const auto& parameter : parameters)
        if (parameter != nullptr && (parameter->getFlags() & flags) != 0)
            parameter->markChanged (bits);
}

void ParamList::markRateDependentChanged()
{
    markFlaggedChanged (Parameter::flagRateDependent, Parameter::changedValue);
}

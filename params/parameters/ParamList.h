#pragma once

#include "params/parameters/Parameter.h"

#include <memory>
#include <vector>

// A fixed number of owned parameters, addressed by index from 0. An index outside
// the list reaches the shared "invalid" parameter.
class ParamList
{
public:
    explicit ParamList (int count);
    virtual ~ParamList();

    ParamList (const ParamList&) = delete;
    ParamList& operator= (const ParamList&) = delete;

    // Takes the parameter for a valid index (deleting the previous occupant) and
    // returns null; for an index outside the list nothing changes and the parameter
    // is handed back.
    virtual std::unique_ptr<Parameter> setParam (int index, std::unique_ptr<Parameter> parameter);

    Parameter& getParam (int index) const;
    bool isValidIndex (int index) const noexcept { return index >= 0 && index < count; }
    int getCount() const noexcept { return count; }
    // Null for an empty entry or a bad index.
    Parameter* getParamPointer (int index) const;

    // Default snap lists for every continuous entry; stops at the first empty entry.
    void buildDefaultSnapValues();
    bool areSnapsReady() const noexcept { return snapsReady; }

    void markAllChanged (uint32_t bits);
    // Marks the parameters that carry any of the given flags.
    void markFlaggedChanged (uint32_t flags, uint32_t bits);
    void markRateDependentChanged();

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    int count;
    bool snapsReady = false;
};

/*
 * attach binds through the virtual attachParameter, so widget overrides run, then sets the
 * attached mark.
 */
#include "gui/widgets/ParamManagerComponent.h"

void ParamManagerComponent::attach (Parameter& listedParameter, int index)
{
    attachParameter (&listedParameter, index);
    attached = true;
}

void ParamManagerComponent::attachParameter (Parameter* newParameter, int index)
{
    parameter = newParameter;
    parameterIndex = index;
}

#include "gui/widgets/ParamManagerComponent.h"

#include "params/ParamController.h"

void ParamManagerComponent::attach (ParamController& controller, int index)
{
    // ParamList hands out the shared "invalid" parameter for an index outside the list.
    attachParameter (&controller.getParamManager().getParam (index), index);
    attached = true;
}

void ParamManagerComponent::attachParameter (Parameter* newParameter, int index)
{
    parameter = newParameter;
    parameterIndex = index;
}

#pragma once

class Parameter;
class ParamController;

/** Binds a component to one parameter of a ParamController, by index. The editor asks
    any component that is one of these which parameter it shows when the host wants to
    know the parameter behind a control. The parameter is not owned. */
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    /** Takes the parameter at the index from the controller's list; an index outside
        the list binds the framework's fallback parameter (range 0..1) and keeps the
        index as given. */
    void attach (ParamController& controller, int index);

    /** Stores the parameter and its index; widgets override it to take over the
        parameter's range, default and steps. */
    virtual void attachParameter (Parameter* newParameter, int index);

    Parameter* getParameter() const noexcept { return parameter; }
    int getParameterIndex() const noexcept { return parameterIndex; }
    bool isAttached() const noexcept { return attached; }

protected:
    Parameter* parameter = nullptr;
    int parameterIndex = -1;
    bool attached = false;
};

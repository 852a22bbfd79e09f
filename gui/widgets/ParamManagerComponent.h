#pragma once

class Parameter;

/** Binds a component to one parameter and its index in the processor's parameter
    list. The editor asks any component that is one of these which parameter it shows
    when the host wants to know the parameter behind a control. The parameter is not
    owned; the component knows nothing else of the parameter framework. */
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    /** Binds the parameter found at the index of the list (for an index outside the
        list that is the framework's fallback parameter, range 0..1, and the index is
        kept as given). */
    void attach (Parameter& listedParameter, int index);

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

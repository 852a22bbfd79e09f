// A VST3 host built on the VST3 SDK's hosting classes: it loads the built
// "VBK KEL LustreEQ.vst3", connects component and edit controller the way hosts
// do, and gives both a host context that may also answer REAPER's
// host-application interface with recording fakes.
#include "tests/formats/plugin_state_support.h"
#include "tests/support/FakeReaper.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <gtest/gtest.h>

#include <memory>

#include <dlfcn.h>

namespace
{
using namespace Steinberg;

// The SDK's host application, answering REAPER's interface too when asked to.
class HostContext : public Vst::HostApplication
{
public:
    // offersReaper is fixed at construction and decides, for the context's whole life, whether
    // queryInterface hands out the REAPER fake.
    explicit HostContext (bool offerReaper) : offersReaper (offerReaper) {}

    // When asked for REAPER's interface, the context returns the embedded fake after addRef,
    // because an interface handed out carries a reference the caller must release. The first
    // test's count check relies on this. Every other IID goes to the SDK base class.
    tresult PLUGIN_API queryInterface (const TUID wantedIid, void** object) override
    {
        if (offersReaper && FUnknownPrivate::iidEqual (wantedIid, IReaperHostApplication::interfaceId()))
        {
            reaper.addRef();
            *object = &reaper;
            return kResultOk;
        }

        return Vst::HostApplication::queryInterface (wantedIid, object);
    }

    fake_reaper::HostApplication reaper;

private:
    const bool offersReaper;
};

// On success the caller gets an interface holding one reference, which it must release. A null
// object or an unsupported IID gives null. The destructor releases the connection points, and
// start() releases the processor.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* answer = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &answer) == kResultOk
               ? static_cast<Interface*> (answer)
               : nullptr;
}

// The static is initialised once, under C++'s thread-safe rules. A failed load therefore stays
// null for the whole process. When the module exports ModuleEntry, it is called with the handle
// before GetPluginFactory, as VST3 modules on Linux expect.
IPluginFactory* loadFactory()
{
    // Stays loaded for the whole process, as in a real host.
    static IPluginFactory* factory = []() -> IPluginFactory*
    {
        void* module = dlopen (LUSTRE_VST3_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
            return nullptr;

        if (auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry")))
            moduleEntry (module);

        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
        return getFactory != nullptr ? getFactory() : nullptr;
    }();
    return factory;
}

// One plug-in instance: component and edit controller, initialised and connected.
class LoadedPlugin
{
public:
    // Any failed step returns early and leaves later members null. isConnected() then reports
    // false, and the destructor releases only what was made.
    explicit LoadedPlugin (FUnknown* hostContext)
    {
        auto* factory = loadFactory();

        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            // Only classes in the audio-effect category are made as IComponent.
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }

        // The component is initialised before it is asked for its controller's class id. The
        // controller is initialised with the same context, so both reach the same host interfaces.
        if (component == nullptr || component->initialize (hostContext) != kResultOk)
            return;

        TUID controllerId;

        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller))
                   != kResultOk
            || controller->initialize (hostContext) != kResultOk)
            return;

        // Hosts connect the two in both directions, each side holding the other's point. If either
        // lacks IConnectionPoint, neither is connected, but the point that was found is still
        // released in the destructor.
        componentPoint = queryFrom<Vst::IConnectionPoint> (component);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    // Teardown runs in reverse: disconnect, release the queried connection points, then terminate
    // each object before its last release. Terminating first gives the plug-in the chance to
    // return the host interfaces it took, which the reference check after the first test's scope
    // depends on.
    ~LoadedPlugin()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (FUnknown* object : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (object != nullptr)
                object->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool isConnected() const { return componentPoint != nullptr && controllerPoint != nullptr; }

    // setupProcessing for 48 kHz and 512 samples, then one activate/deactivate cycle. No process
    // call is made. A component without IAudioProcessor, or a null one, makes this do nothing.
    void start()
    {
        if (auto* processor = queryFrom<Vst::IAudioProcessor> (component))
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
            processor->setupProcessing (setup);
            component->setActive (true);
            component->setActive (false);
            processor->release();
        }
    }

    // getState writes into a MemoryStream, and plugin_state::instanceName searches all of it for
    // the state chunk.
    juce::String instanceName()
    {
        MemoryStream stream;

        if (component->getState (&stream) != kResultOk)
            return "(no state)";

        return plugin_state::instanceName (stream.getData(), (size_t) stream.getSize());
    }

private:
    // Each pointer holds one reference, given back in the destructor.
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

class ReaperVst3Host : public ::testing::Test
{
protected:
    // Resetting before each test makes lookups and parentQueries start empty.
    void SetUp() override { fake_reaper::reset(); }

    // The SDK's host application counts no references (its release never deletes):
    // the test owns it and outlives the plug-in instances made with it.
    HostContext& makeContext (bool offerReaper)
    {
        context = std::make_unique<HostContext> (offerReaper);
        return *context;
    }

    // As a fixture member, the context is destroyed only after the test body, so it outlives every
    // LoadedPlugin made in that body.
    std::unique_ptr<HostContext> context;
};

TEST_F (ReaperVst3Host, InstanceTakesTheTrackNameThroughTheHostContext)
{
    fake_reaper::state().hasTake = false;
    auto& host = makeContext (true);

    {
        // The braces end the plug-in's life before the reference count is checked.
        LoadedPlugin plugin (&host);
        ASSERT_TRUE (plugin.isConnected());
        plugin.start();

        EXPECT_EQ (plugin.instanceName(), "VBK KEL LustreEQ \"Bass Track\" (1)");
        // The parent queries are recorded in the order the plug-in made them.
        EXPECT_EQ (fake_reaper::state().parentQueries, (std::vector<int> { 2, 1 }));
    }

    // The plug-in gave back every reference to REAPER's interface it took.
    EXPECT_EQ (host.reaper.references.load(), 1);
}

TEST_F (ReaperVst3Host, TakeNameComesFirst)
{
    auto& host = makeContext (true);
    // There is no start() here: the state read right after initialisation and connection must
    // already carry the take's name.
    LoadedPlugin plugin (&host);
    ASSERT_TRUE (plugin.isConnected());

    EXPECT_EQ (plugin.instanceName(), "VBK KEL LustreEQ \"Lead\" (1)");
}

TEST_F (ReaperVst3Host, WithoutTheInterfaceNothingChanges)
{
    auto& host = makeContext (false);
    LoadedPlugin plugin (&host);
    ASSERT_TRUE (plugin.isConnected());
    plugin.start();

    // Without the interface, the name has no quoted part and the fake records no lookup at all.
    EXPECT_EQ (plugin.instanceName(), "VBK KEL LustreEQ (1)");
    EXPECT_TRUE (fake_reaper::state().lookups.empty());
    EXPECT_TRUE (fake_reaper::state().parentQueries.empty());
}
}   // namespace

// VST 2.4 plug-in interface, taken from Debian's free reimplementation (fst-dev).
// JUCE includes this inside a namespace, so it must not include system headers.
#pragma once
#define VstSpeakerArrangement fstOpenSpeakerArrangement
#define VstPinProperties fstShortPinProperties
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement
#undef VstPinProperties
#include "fstspeakers.h"
#include "fstpins.h"

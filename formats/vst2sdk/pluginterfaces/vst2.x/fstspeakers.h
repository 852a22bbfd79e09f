// fst declares the speaker array of an arrangement open-ended, while JUCE's VST 2.4
// hosting code sizes an arrangement as the struct plus the entries beyond eight, the
// count the original interface declares: a host built on fst's struct would write
// past its allocation in prepareToPlay. The same struct with eight entries keeps
// every offset and gives hosts the room they expect; plug-ins and hosts still read
// only numChannels entries. The shims include fst with its struct renamed to
// fstOpenSpeakerArrangement, then this.
// JUCE includes this inside a namespace, so it must not include system headers.
#ifndef LUSTRE_FST_SPEAKERS_H
#define LUSTRE_FST_SPEAKERS_H

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (__builtin_offsetof(VstSpeakerArrangement, numChannels)
                   == __builtin_offsetof(fstOpenSpeakerArrangement, numChannels),
               "the arrangement keeps fst's layout");
static_assert (__builtin_offsetof(VstSpeakerArrangement, speakers)
                   == __builtin_offsetof(fstOpenSpeakerArrangement, speakers),
               "the arrangement keeps fst's layout");

#endif

# Where Debian's packages put what the build takes from the system. Everything
# outside the repository that the build names by path is listed here.

# JUCE's modules (juce package) and the VST3 SDK headers bundled with them.
set(LUSTRE_JUCE_MODULES_DIR /usr/share/juce/modules)
set(LUSTRE_VST3_SDK_DIR ${LUSTRE_JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)

# The VST 2.4 interface: fst-dev's headers sit on the compiler's default path
# (/usr/include/pluginterfaces/fst); the shim here gives them the names JUCE includes.
set(LUSTRE_VST2_SDK_PATH ${PROJECT_SOURCE_DIR}/formats/vst2sdk)

# The typefaces embedded in the plug-in (fonts-open-sans, fonts-font-awesome).
set(LUSTRE_OPEN_SANS_DIR /usr/share/fonts/truetype/open-sans
    CACHE PATH "Debian's fonts-open-sans")
set(LUSTRE_FONT_AWESOME_OTF /usr/share/fonts/opentype/font-awesome/FontAwesome.otf
    CACHE FILEPATH "The icon font of Debian's fonts-font-awesome")

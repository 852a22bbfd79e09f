#pragma once

// The names a preset element is written with, the same in the plug-in state, the
// product settings file and the factory presets.
namespace PresetElementNames
{
inline constexpr const char* logicalTag = "logical";
inline constexpr const char* presetsTag = "presets";
inline constexpr const char* presetTag = "preset";
inline constexpr const char* numberAttribute = "_No_";
inline constexpr const char* nameAttribute = "_Name_";
inline constexpr const char* deletedAttribute = "_Deleted_";
// The child holding a preset's values in the form of the factory presets.
inline constexpr const char* factoryValuesTag = "Vennbrook";
}   // namespace PresetElementNames

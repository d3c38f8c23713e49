#pragma once
// Reads the build settings from their JSON file (resources/settings.json, or $HARMOLIN_SETTINGS).
#include <string>

#include "core/build_settings.h"

namespace hm {

// Missing keys keep their defaults; an unreadable or malformed file gives the defaults and
// sets error to a one-line reason.
BuildSettings loadBuildSettings(const std::string& path, std::string* error = nullptr);

// Where the settings file is: $HARMOLIN_SETTINGS, else settings.json in the resource folder.
std::string buildSettingsPath(const std::string& resourceDir);

}  // namespace hm

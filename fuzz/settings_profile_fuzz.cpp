// The INI settings profile: loaded with every group, then saved, as the
// program does at start and at its end.
#include <filesystem>
#include <string>

#include "base/settings_profile.h"
#include "base/settings_store.h"
#include "fuzz_input.h"

// Puts the input at a fixed path and passes it through Load and Save with one store and one
// environment, so Save has to cope with whatever settings Load took from it. The target compares
// nothing afterwards.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel;
    const std::string folder = fuzz::scratchFolder() + "/settings";
    std::filesystem::create_directories(folder + "/userdata");
    const std::string profile = folder + "/Varnel.ini";
    if (!fuzz::writeFile(profile, data, size)) return 0;
    // Fixed values, and a font test that finds no font, keep the outcome from depending on what
    // the machine has installed.
    SettingsEnvironment environment;
    environment.userDataFolder = folder + "/userdata";
    environment.programFolder = folder + "/program/";
    environment.documentsFolder = folder + "/documents";
    environment.productVersion = "15.0";
    environment.fileVersion = "15.0.0.0";
    environment.fontInstalled = [](const std::string&) { return false; };
    const SettingsStore store(profile, nullptr);
    SettingsProfile settings;
    settings.Load(store, kSettingsAllGroups, environment);
    settings.Save(store, kSettingsAllGroups, environment);
    return 0;
}

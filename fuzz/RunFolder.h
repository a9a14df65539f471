// Folders of one fuzzing run's own: made fresh when asked for and removed with everything in them
// when the run ends, so no run leaves files behind or meets another run's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A new folder "<Parent>/<Name>-XXXXXX"; Parent itself when none can be made there.
inline std::string MakeRunFolder(const std::string& Parent, const std::string& Name)
{
    static std::vector<std::string> Made;
    std::string Pattern = Parent + "/" + Name + "-XXXXXX";
    if (!mkdtemp(Pattern.data()))
        return Parent;
    if (Made.empty())
        std::atexit([] {
            std::error_code Ignored;
            for (const std::string& Folder : Made)
                std::filesystem::remove_all(Folder, Ignored);
        });
    Made.push_back(Pattern);
    return Pattern;
}
